/*
 * Checks the report queries against rows whose dates and statuses are chosen by hand: the list of
 * oldest outstanding documents, the outstanding summary, the monthly sales and the indexes on the
 * invoices table. Rows go in through plain SQL and are committed at once, then the store's own
 * queries read them back. The amounts within a test are mostly distinct powers of two or a running
 * count, so a wrong total shows which row slipped in or fell out. The expected months rest on the
 * fixture's current date, which lies in March 2024.
 */
#include "StoreFixture.h"

#include "database/SqliteConnection.h"
#include "database/SqliteCursor.h"

#include <gmock/gmock.h>

namespace corvanta {
namespace {

using testing::CaptureStdout;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

class ReportsQueriesTest : public testing::StoreFixture {
protected:
    // A document written as it stands, for dates and statuses the editor never produces.
    void insert(const std::string& number, const std::optional<std::string>& date,
                const std::string& status, double total, std::optional<std::int64_t> customer) {
        // Missing dates and customers are bound as NULL. The document type is not named, so it is
        // left to the table's default.
        store().cursor().execute("INSERT INTO invoices (invoice_number, customer_id, "
                                 "date_created, status, total_amount) VALUES (?, ?, ?, ?, ?)",
                                 {number, nullable(customer), nullable(date), status, total});
        store().conn().commit();
    }

    // Sorting by name gives two databases with the same indexes equal lists, whatever order the
    // indexes were created in.
    std::vector<std::string> indexNames(DatabaseManager& db) {
        std::vector<std::string> names;
        for (const auto& row :
             db.cursor()
                 .execute("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                          "tbl_name = 'invoices' ORDER BY name")
                 .fetchall())
            names.push_back(toText(row.at(0)));
        return names;
    }

    // Joins the fields of each document with bars, so that one matcher checks both content and
    // order. A total of 3 appears as 3.0 because it is a double.
    static std::vector<std::string> listed(const std::vector<OutstandingDocument>& documents) {
        std::vector<std::string> lines;
        for (const auto& d : documents)
            lines.push_back(d.invoice_number + "|" + d.customer_name + "|" +
                            toText(d.total_amount) + "|" + d.date_created + "|" + d.status);
        return lines;
    }
};

// The rows go in out of date order and with alternating statuses, so two lists merely placed one
// after the other would fail. Four older rows must stay out: X-1 is paid, X-2 spells its status in
// lower case, G-1 belongs to a deleted customer and N-1 has none. With a limit of 3 the newest,
// P-2, drops off.
TEST_F(ReportsQueriesTest, OldestOutstandingMergesBothStatusesOldestFirstUpToTheLimit) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t gone = addCustomer("Gone");
    insert("U-1", "2024-01-05", "Unpaid", 1, ada);
    insert("P-1", "2024-01-03", "Partial", 2, ada);
    insert("U-2", "2024-01-01", "Unpaid", 3, ada);
    insert("P-2", "2024-01-09", "Partial", 4, ada);
    insert("X-1", "2023-01-01", "Paid", 5, ada);
    insert("X-2", "2023-01-01", "unpaid", 6, ada);
    insert("G-1", "2023-06-01", "Unpaid", 7, gone);
    insert("N-1", "2023-06-01", "Partial", 8, std::nullopt);
    // The customer is deleted only after G-1 refers to it, which leaves that document without a
    // customer to join.
    store().delete_customer(gone);

    EXPECT_THAT(listed(store().get_oldest_outstanding(10)),
                ElementsAre("U-2|Ada|3.0|2024-01-01|Unpaid", "P-1|Ada|2.0|2024-01-03|Partial",
                            "U-1|Ada|1.0|2024-01-05|Unpaid", "P-2|Ada|4.0|2024-01-09|Partial"));
    EXPECT_THAT(listed(store().get_oldest_outstanding(3)),
                ElementsAre("U-2|Ada|3.0|2024-01-01|Unpaid", "P-1|Ada|2.0|2024-01-03|Partial",
                            "U-1|Ada|1.0|2024-01-05|Unpaid"));
    EXPECT_TRUE(store().get_oldest_outstanding(0).empty());
}

TEST_F(ReportsQueriesTest, OutstandingDatesComeFromBothStatusesOrNoneAtAll) {
    EXPECT_EQ(store().get_outstanding_summary().oldest, "N/A");
    insert("P-1", "2023-02-01", "Partial", 1, std::nullopt);
    insert("U-1", "2024-07-01", "Unpaid", 2, std::nullopt);
    // A document without a date still counts and adds its amount, giving 3 documents and 1 + 2 + 4
    // = 7, but it has no part in the oldest or newest date.
    insert("U-2", std::nullopt, "Unpaid", 4, std::nullopt);
    insert("X-1", "2025-01-01", "Paid", 8, std::nullopt);
    const auto outstanding = store().get_outstanding_summary();
    EXPECT_EQ(outstanding.count, 3);
    EXPECT_EQ(outstanding.total, 7);
    // The oldest date comes from a Partial document and the newest from an Unpaid one, so looking
    // at one status alone would get one of them wrong.
    EXPECT_EQ(outstanding.oldest, "2023-02-01");
    EXPECT_EQ(outstanding.newest, "2024-07-01");
}

// The months' window is a range of dates; whatever begins with a month's key counts in it,
// and nothing on either side of the window does.
TEST_F(ReportsQueriesTest, MonthlySalesTakeEveryDateOfTheWindowAndNothingOutside) {
    insert("A", "2023-09-30", "Paid", 1, std::nullopt);
    insert("B", "2023-10-01", "Paid", 2, std::nullopt);
    insert("C", "2023-10", "Paid", 4, std::nullopt);
    insert("D", "2024-03-31", "Paid", 8, std::nullopt);
    insert("E", "2024-03-31 23:59", "Paid", 16, std::nullopt);
    insert("F", "2024-04-01", "Paid", 32, std::nullopt);
    // As text this date sorts inside the window, after 2023-10 and before 2024-04, but no month
    // has the key 2023-13, so its 64 appears nowhere.
    insert("G", "2023-13-01", "Paid", 64, std::nullopt);
    insert("H", "2024-02-10", "Unpaid", 128, std::nullopt);
    std::vector<double> sales;
    for (const auto& m : store().get_monthly_sales(6))
        sales.push_back(m.sales);
    // October takes B and C, 2 + 4 = 6, and March takes D and E, 8 + 16 = 24. E shows that a time
    // after the last day's date does not push it out of the window.
    EXPECT_THAT(sales, ElementsAre(6, 0, 0, 0, 0, 24));
}

TEST_F(ReportsQueriesTest, EveryOpeningAddsTheFigureIndexesAlsoToAnUpgradedFile) {
    {
        // A file from before documents had a status: the indexes need the upgrade first.
        SqliteConnection old(dbPath());
        // The old table has to be in place before the first call of store() in this test, since
        // the upgrade is meant to happen on that opening.
        old.executeScript("CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "invoice_number TEXT UNIQUE NOT NULL, customer_id INTEGER, "
                          "date_created TEXT, subtotal REAL, tax_rate REAL, tax_amount REAL, "
                          "discount REAL, total_amount REAL);");
    }
    EXPECT_THAT(indexNames(store()),
                IsSupersetOf({"idx_invoices_status_customer", "idx_invoices_status_date"}));
    // Opened again, nothing is added twice and nothing more is printed.
    CaptureStdout again;
    // The capture starts after the first opening, so only output of this second one would show up
    // in it.
    auto reopened = open(dbPath());
    EXPECT_EQ(again.text(), "");
    EXPECT_EQ(indexNames(*reopened), indexNames(store()));
}

} // namespace
} // namespace corvanta
