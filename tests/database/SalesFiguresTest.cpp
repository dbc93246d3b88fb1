/*
 * Checks the money figures drawn from the documents: sales summary, monthly series, status
 * breakdown, top customers, outstanding amounts and open quotations. Each test adds documents of
 * chosen type, status, amount and date through the fixture, then compares several figures over the
 * same rows, because they follow different rules. Paid invoices make up the monthly sales and the
 * customer ranking, total revenue takes invoices of any status, and receipts, quotations and
 * delivery notes add to none of these. The fixture's current date is 5 March 2024, on which the
 * month windows and today's sales depend.
 */
#include "StoreFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

namespace corvanta {
namespace {

using ::testing::ElementsAre;
using testing::StoreFixture;

class SalesFiguresTest : public StoreFixture {
protected:
    // Month names and amounts are pulled apart so that a test can check one without spelling out
    // the other.
    std::vector<std::string> labels(const std::vector<MonthlySales>& series) {
        std::vector<std::string> result;
        for (const auto& m : series)
            result.push_back(m.month);
        return result;
    }
    std::vector<double> sales(const std::vector<MonthlySales>& series) {
        std::vector<double> result;
        for (const auto& m : series)
            result.push_back(m.sales);
        return result;
    }
    // Mirrors the breakdown as (status, count, total) for comparison.
    std::vector<std::tuple<std::string, std::int64_t, double>> breakdown() {
        std::vector<std::tuple<std::string, std::int64_t, double>> result;
        for (const auto& [status, entry] : store().get_payment_status_breakdown())
            result.emplace_back(status, entry.count, entry.total);
        return result;
    }
};

// With no rows the figures keep their shape: six months and three statuses, all at zero, and N/A
// in place of dates. Only the customer list is empty.
TEST_F(SalesFiguresTest, EmptyDatabaseGivesZeros) {
    const auto summary = store().get_sales_summary();
    EXPECT_EQ(summary.total_revenue, 0);
    EXPECT_EQ(summary.today_sales, 0);
    EXPECT_EQ(summary.pending_invoices, 0);
    EXPECT_EQ(summary.total_invoices, 0);

    EXPECT_THAT(sales(store().get_monthly_sales()), ElementsAre(0, 0, 0, 0, 0, 0));
    EXPECT_THAT(breakdown(), ElementsAre(std::tuple{"Paid", 0, 0.0}, std::tuple{"Partial", 0, 0.0},
                                         std::tuple{"Unpaid", 0, 0.0}));
    EXPECT_TRUE(store().get_top_customers().empty());

    const auto outstanding = store().get_outstanding_summary();
    EXPECT_EQ(outstanding.count, 0);
    EXPECT_EQ(outstanding.total, 0);
    EXPECT_EQ(outstanding.oldest, "N/A");
    EXPECT_EQ(outstanding.newest, "N/A");
}

TEST_F(SalesFiguresTest, MonthlySeriesEndsWithTheCurrentMonthAndCrossesTheYear) {
    // An English month name whatever the locale the process runs in.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The name of the old locale is copied into a string first, because this call may overwrite
    // the text that setlocale returned.
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    // The last day of the first month in the window. The document of 30 September, one month
    // earlier, must not be counted.
    addDocument(std::nullopt, 100, "Invoice", "Paid", {2023, 10, 31});
    addDocument(std::nullopt, 0.1, "Invoice", "Paid", {2024, 3, 1});
    addDocument(std::nullopt, 0.2, "Invoice", "Paid", {2024, 3, 5});
    addDocument(std::nullopt, 0.4, "Receipt", "Paid", {2024, 3, 5});       // no second sale
    addDocument(std::nullopt, 0.8, "Delivery Note", "Paid", {2024, 3, 5}); // no sale
    addDocument(std::nullopt, 50, "Invoice", "Paid", {2023, 9, 30});       // before the window
    addDocument(std::nullopt, 70, "Invoice", "Unpaid", {2024, 1, 10});     // not paid
    addDocument(std::nullopt, 80, "Invoice", "Partial", {2024, 2, 10});    // not paid

    const auto series = store().get_monthly_sales();
    EXPECT_THAT(labels(series), ElementsAre("Oct 2023", "Nov 2023", "Dec 2023", "Jan 2024",
                                            "Feb 2024", "Mar 2024"));
    // In doubles 0.1 + 0.2 gives 0.30000000000000004, so the exact match with 0.3 holds only if
    // the sum is rounded.
    EXPECT_THAT(sales(series), ElementsAre(100, 0, 0, 0, 0, 0.3)); // 0.1 + 0.2 rounded
    // The locale belongs to the whole process and would carry over into later tests. The checks
    // above use EXPECT, which lets the test reach this line even when one fails.
    std::setlocale(LC_ALL, previous.c_str());
}

// Zero and negative lengths give an empty series. Fifteen months reach back over the whole of
// 2023: twelve months and the first three of 2024.
TEST_F(SalesFiguresTest, MonthlySeriesLengthFollowsTheArgument) {
    struct {
        int months;
        std::vector<std::string> labels;
    } const cases[] = {
        {0, {}},
        {-3, {}},
        {1, {"Mar 2024"}},
        {3, {"Jan 2024", "Feb 2024", "Mar 2024"}},
        {15,
         {"Jan 2023", "Feb 2023", "Mar 2023", "Apr 2023", "May 2023", "Jun 2023", "Jul 2023",
          "Aug 2023", "Sep 2023", "Oct 2023", "Nov 2023", "Dec 2023", "Jan 2024", "Feb 2024",
          "Mar 2024"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labels(store().get_monthly_sales(c.months)), c.labels) << c.months;
}

// An offer that may never be accepted is no sale and nothing anyone owes.
TEST_F(SalesFiguresTest, QuotationCountsInNoMoneyFigureOnlyAsOpen) {
    const auto asha = addCustomer("Asha");
    addDocument(asha, 40, "Invoice", "Paid", {2024, 3, 4});
    // Without a status given, the quotation is Unpaid. Treated as an invoice it would raise the
    // pending count to 1 and the outstanding total to 60.
    addDocument(asha, 60, "Quotation");

    const auto summary = store().get_sales_summary();
    EXPECT_EQ(summary.total_revenue, 40);
    // The paid invoice is dated the day before the current date, so it adds to revenue but not to
    // today's sales.
    EXPECT_EQ(summary.today_sales, 0);
    EXPECT_EQ(summary.pending_invoices, 0);
    EXPECT_EQ(summary.total_invoices, 1);
    EXPECT_EQ(store().get_monthly_sales(1)[0].sales, 40);

    const auto top = store().get_top_customers();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].total, 40);
    EXPECT_EQ(top[0].count, 1);

    const auto outstanding = store().get_outstanding_summary();
    EXPECT_EQ(outstanding.count, 0);
    EXPECT_EQ(outstanding.total, 0);
    // The open quotations are the one place where the offer appears, as a count of 1 and a total
    // of 60.
    EXPECT_EQ(store().get_open_quotations(), (OpenQuotations{1, 60}));
}

// The receipt is the evidence of the invoice's payment: the sale counts once.
TEST_F(SalesFiguresTest, ReceiptForAnInvoiceIsNoSecondSale) {
    const auto asha = addCustomer("Asha");
    const auto invoice = addDocument(asha, 2031.6);
    // Creating the receipt also settles the invoice, which was Unpaid until now: it becomes a sale
    // and leaves the pending count. If the receipt counted as well, the sales would be 4063.2.
    store().create_receipt_for_invoice(asha, {{"Item", 1, 2031.6, 2031.6}}, 0, 0, invoice);

    EXPECT_EQ(store().get_monthly_sales(1)[0].sales, 2031.6);
    const auto top = store().get_top_customers();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].total, 2031.6);
    EXPECT_EQ(top[0].count, 1);
    const auto summary = store().get_sales_summary();
    EXPECT_EQ(summary.total_revenue, 2031.6);
    EXPECT_EQ(summary.pending_invoices, 0);
    EXPECT_TRUE(store().check_figures().empty());
}

TEST_F(SalesFiguresTest, BreakdownKeepsItsThreeEntriesAndIgnoresOtherSpellings) {
    addDocument(std::nullopt, 0.1, "Invoice", "Paid");
    addDocument(std::nullopt, 0.2, "Invoice", "Paid");
    addDocument(std::nullopt, 5, "Invoice", "Unpaid");
    // Lower-case and empty statuses match none of the three entries, so these two documents are
    // missing from the breakdown, the pending count and the monthly sales.
    addDocument(std::nullopt, 7, "Invoice", "paid");
    addDocument(std::nullopt, 9, "Invoice", "");

    EXPECT_THAT(breakdown(), ElementsAre(std::tuple{"Paid", 2, 0.3}, std::tuple{"Partial", 0, 0.0},
                                         std::tuple{"Unpaid", 1, 5.0}));
    EXPECT_EQ(store().get_sales_summary().pending_invoices, 1);
    // Revenue ignores the status, so the 7 and the 9 count here although the breakdown leaves them
    // out.
    EXPECT_EQ(store().get_sales_summary().total_revenue, 0.1 + 0.2 + 5 + 7 + 9);
    EXPECT_EQ(store().get_monthly_sales(1)[0].sales, 0.3);
}

TEST_F(SalesFiguresTest, EmptyAmountsSumToZero) {
    // The rows name no amount. SUM over nothing but NULL yields NULL in SQL, so the figures have
    // to turn that into 0, while the documents themselves are still counted.
    store().cursor().execute(
        "INSERT INTO invoices (invoice_number, date_created, status) "
        "VALUES ('X-1', '2024-03-05', 'Paid'), ('X-2', '2024-03-05', 'Unpaid')");
    store().conn().commit();

    EXPECT_EQ(store().get_sales_summary().total_revenue, 0);
    EXPECT_EQ(store().get_monthly_sales(1)[0].sales, 0);
    EXPECT_THAT(breakdown(), ElementsAre(std::tuple{"Paid", 1, 0.0}, std::tuple{"Partial", 0, 0.0},
                                         std::tuple{"Unpaid", 1, 0.0}));
    EXPECT_EQ(store().get_outstanding_summary().total, 0);
}

// Two customers share a name and must stay apart: 10 + 15 = 25 over two invoices for the first and
// 20 for the second, where grouping by name would give 45. The receipt of 1000 and Big's unpaid
// 1000 do not count, and a customer without paid invoices is not listed.
TEST_F(SalesFiguresTest, TopCustomersAreGroupedByIdLargestFirst) {
    const auto first = addCustomer("Same Name");
    const auto second = addCustomer("Same Name");
    const auto big = addCustomer("Big");
    const auto gone = addCustomer("Gone");
    addCustomer("Nothing Paid");
    addDocument(first, 10, "Invoice", "Paid");
    addDocument(first, 15, "Invoice", "Paid");
    addDocument(first, 1000, "Receipt", "Paid");
    addDocument(second, 20, "Invoice", "Paid");
    addDocument(big, 500, "Invoice", "Paid");
    addDocument(big, 1000, "Invoice", "Unpaid");
    addDocument(gone, 900, "Invoice", "Paid");
    // With 900 this customer would lead the list, so its absence shows that a deleted customer is
    // dropped from the ranking.
    store().delete_customer(gone);

    const auto top = store().get_top_customers();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "Big");
    EXPECT_EQ(top[0].total, 500);
    EXPECT_EQ(top[1].name, "Same Name");
    EXPECT_EQ(top[1].total, 25);
    EXPECT_EQ(top[1].count, 2);
    EXPECT_EQ(top[2].name, "Same Name");
    EXPECT_EQ(top[2].total, 20);
    EXPECT_EQ(store().get_top_customers(1).size(), 1u);
    // The deleted customer's document still counts where documents are read alone.
    EXPECT_EQ(store().get_monthly_sales(1)[0].sales, 1445);
}

TEST_F(SalesFiguresTest, OutstandingSpansTheOldestAndNewestPendingDates) {
    addDocument(std::nullopt, 1.005, "Invoice", "Unpaid", {2023, 11, 2});
    addDocument(std::nullopt, 2, "Invoice", "Partial", {2024, 2, 29});
    // This and the next three documents lie outside the expected dates, two earlier and two later,
    // so counting any of them by mistake would move the oldest or the newest date as well as the
    // total.
    addDocument(std::nullopt, 16, "Quotation", "Unpaid", {2020, 2, 29});
    addDocument(std::nullopt, 32, "Delivery Note", "Partial", {2026, 2, 28});
    addDocument(std::nullopt, 4, "Invoice", "Paid", {2022, 1, 1});
    addDocument(std::nullopt, 8, "Invoice", "Paid", {2025, 1, 1});

    const auto outstanding = store().get_outstanding_summary();
    EXPECT_EQ(outstanding.count, 2);
    EXPECT_EQ(outstanding.total, 3.0); // 3.005 is stored just below the half
    EXPECT_EQ(outstanding.oldest, "2023-11-02");
    EXPECT_EQ(outstanding.newest, "2024-02-29");
}

} // namespace
} // namespace corvanta
