/*
 * Checks the change log: which changes add a row, that the store refuses to alter rows, and that
 * verify_change_record finds what was altered around it. The rows form a chain, in which a row
 * holds its own hash and that of the row before. The tampering tests store five known changes,
 * edit the file over a separate SQLite connection, and then check it through a store opened anew.
 * The expected row numbers depend on the order in which fiveChanges makes its changes.
 */
#include "StoreFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace corvanta {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class ChangeRecordTest : public testing::StoreFixture {
protected:
    // Sorted by id, so the list gives the actions in the order in which they were recorded.
    std::vector<std::string> actions() {
        std::vector<std::string> list;
        for (const auto& row : query("SELECT action FROM change_log ORDER BY id"))
            list.push_back(toText(row.at(0)));
        return list;
    }
    std::string lastDetails() {
        return toText(query("SELECT details FROM change_log ORDER BY id DESC LIMIT 1").at(0).at(0));
    }

    // What another tool can do to the file: statements on a connection of its own, with the
    // triggers that guard the record dropped first.
    void tamper(const std::string& sql) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves only this helper; the calling test would run on with an untouched
        // file.
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        // The statements run in order, so the triggers are gone before the edit they would refuse.
        // Without IF EXISTS, a trigger of another name makes the whole call fail, and the check
        // below reports it.
        const std::string all = "DROP TRIGGER change_log_no_UPDATE; "
                                "DROP TRIGGER change_log_no_DELETE; " +
                                sql;
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Five rows: two documents issued, a status change, a deletion and settings saved.
    void fiveChanges() {
        // Adding the customer makes no row, so the documents are rows 1 and 2, the status change
        // is 3, the deletion 4 and the settings 5. The tampering cases name rows by these numbers.
        auto customer = addCustomer("Amina Otieno");
        auto first = addDocument(customer, 100);
        addDocument(customer, 250.5, "Quotation");
        store().update_invoice_status(first, "Paid");
        store().delete_invoice(first);
        store().save_settings({{"company_name", "Duka"}, {"currency", "KES"}});
    }
};

TEST_F(ChangeRecordTest, EveryKindOfChangeAddsOneRowInWordsAndTheChainHolds) {
    auto customer = addCustomer("Amina Otieno");
    auto id = addDocument(customer, 1234.5);
    EXPECT_EQ(lastDetails(), "INV-202403-0001 · Invoice · Amina Otieno · 1234.50");
    store().update_invoice_status(id, "Partial");
    EXPECT_EQ(lastDetails(), "INV-202403-0001: Unpaid → Partial");
    store().save_settings({{"company_name", "Duka"}, {"currency", "KES"}});
    // The row lists the names of the saved settings and not their values.
    EXPECT_EQ(lastDetails(), "company_name, currency");
    store().set_theme("Dark");
    store().delete_invoice(id);
    // The deletion repeats the text from the issue, so the record still tells what the document
    // was after it has gone.
    EXPECT_EQ(lastDetails(), "INV-202403-0001 · Invoice · Amina Otieno · 1234.50");
    store().delete_business_data();

    // The second "Settings saved" comes from set_theme, which is recorded like other settings.
    EXPECT_EQ(actions(),
              (std::vector<std::string>{"Document issued", "Status changed", "Settings saved",
                                        "Settings saved", "Document deleted", "Data reset"}));
    // the reset keeps the record and records itself in it
    EXPECT_EQ(store().verify_change_record().message(), "All 6 records are intact.");
}

TEST_F(ChangeRecordTest, RowsAreStampedWithTheLocalTime) {
    // Month, day and hour have one digit here, to show that the stamp pads them to two.
    addDocument(std::nullopt, 5, "Invoice", "Unpaid", {2024, 3, 5, 9, 30, 1});
    EXPECT_EQ(toText(query("SELECT recorded_at FROM change_log").at(0).at(0)),
              "2024-03-05 09:30:01");
}

TEST_F(ChangeRecordTest, AChangeThatFailsLeavesNoRow) {
    store().delete_invoice(999); // nothing there: nothing deleted, nothing recorded
    // A tax of 1e308 percent on 1e308 is beyond the largest double, so the amounts overflow and
    // the document is refused before anything is recorded.
    EXPECT_THROW(store().create_document(std::nullopt, {{"Bad", 1, 1e308, 1e308}}, 1e308, 0),
                 std::invalid_argument);
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(store().verify_change_record().message(), "All 0 records are intact.");
}

TEST_F(ChangeRecordTest, TheStoreRefusesToChangeOrRemoveARow) {
    fiveChanges();
    EXPECT_THROW(store().cursor().execute("UPDATE change_log SET details = 'x' WHERE id = 2"),
                 DatabaseError);
    EXPECT_THROW(store().cursor().execute("DELETE FROM change_log WHERE id = 2"), DatabaseError);
    // Ends any transaction the refused statements may have opened before the record is checked.
    store().conn().rollback();
    EXPECT_EQ(store().verify_change_record().message(), "All 5 records are intact.");
}

struct Tampering {
    const char* name;
    std::string sql;
    std::int64_t failedRow; // 0: no row named
    const char* reason;
};

// The parameter comes through WithParamInterface because the fixture already is a test class;
// TestWithParam would bring in a second ::testing::Test base.
class ChangeRecordTampering : public ChangeRecordTest,
                              public ::testing::WithParamInterface<Tampering> {};

TEST_P(ChangeRecordTampering, IsFoundAndTheFirstFailingRowNamed) {
    fiveChanges();
    tamper(GetParam().sql);
    // Opened after the tampering, so the check judges what the file now holds.
    ChangeRecordCheck check = open(dbPath())->verify_change_record();
    EXPECT_FALSE(check.intact());
    EXPECT_THAT(check.message(), HasSubstr(GetParam().reason));
    if (GetParam().failedRow) {
        // Rows cut from the end leave no later row that could fail, so that case names none and is
        // known by its reason alone.
        ASSERT_TRUE(check.failed);
        EXPECT_EQ(check.failed->id, GetParam().failedRow);
        EXPECT_THAT(check.message(),
                    StartsWith("Record " + std::to_string(GetParam().failedRow) + " fails"));
    }
}

// A removed row shows at the next one left: without row 2 the check fails at 3, and without 2 and
// 3 it fails at 4, while the message gives the missing numbers. Without row 5 the four rows left
// still agree with one another, yet the check must know that a number 5 was given out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeRecordTampering,
    ::testing::Values(
        Tampering{"EditedDetails",
                  "UPDATE change_log SET details = 'INV-202403-0001: Unpaid → Unpaid' "
                  "WHERE id = 3",
                  3, "its content was changed"},
        Tampering{"EditedAction", "UPDATE change_log SET action = 'Settings saved' WHERE id = 4", 4,
                  "its content was changed"},
        Tampering{"RemovedRow", "DELETE FROM change_log WHERE id = 2", 3, "(number 2) is missing"},
        Tampering{"RemovedRows", "DELETE FROM change_log WHERE id IN (2, 3)", 4,
                  "(number 2 to 3) are missing"},
        Tampering{"RemovedLastRow", "DELETE FROM change_log WHERE id = 5", 0,
                  "The last records (from number 5) were removed."},
        // the edited row's own hash recomputed, as one who knows the algorithm would
        Tampering{"RehashedRow",
                  "UPDATE change_log SET hash = '" + std::string(64, 'a') + "' WHERE id = 2", 2,
                  "its content was changed"}),
    [](const ::testing::TestParamInfo<Tampering>& info) { return info.param.name; });

// One who knows the hash can give an edited row a matching one; the next row still names it.
TEST_F(ChangeRecordTest, ARowRewrittenWithAMatchingHashIsFoundByTheRowAfterIt) {
    fiveChanges();
    auto row = query("SELECT id, recorded_at, action, details, previous_hash FROM change_log "
                     "WHERE id = 2")
                   .at(0);
    // Only the details differ from the stored row, and the hash is computed over them with the
    // stored previous hash, so row 2 agrees with itself. Row 3 still holds the old hash of row 2,
    // which is why the failure is expected there.
    RecordedChange forged{2, toText(row.at(1)), toText(row.at(2)), "QUO-202403-0001 · 1.00"};
    tamper("UPDATE change_log SET details = '" + forged.details + "', hash = '" +
           changeHash(forged, toText(row.at(4))) + "' WHERE id = 2");
    ChangeRecordCheck check = open(dbPath())->verify_change_record();
    ASSERT_TRUE(check.failed);
    EXPECT_EQ(check.failed->id, 3);
    EXPECT_THAT(check.message(), HasSubstr("the record before it was changed"));
}

// A file from before the record opens with its data and gets an empty record.
TEST_F(ChangeRecordTest, AnOlderFileOpensWithItsDataAndAnEmptyRecord) {
    addDocument(std::nullopt, 10);
    // Takes away the table and any counter kept for its ids, so that opening the file has to start
    // the record from nothing.
    tamper("DROP TABLE change_log; DELETE FROM sqlite_sequence WHERE name = 'change_log';");
    auto reopened = open(dbPath());
    EXPECT_EQ(toInt(reopened->cursor().execute("SELECT COUNT(*) FROM invoices").fetchone()->at(0)),
              1);
    EXPECT_EQ(reopened->verify_change_record().message(), "All 0 records are intact.");
    // The first change after opening becomes the only row; the document stored earlier gets none
    // afterwards.
    reopened->update_invoice_status(1, "Paid");
    EXPECT_EQ(reopened->verify_change_record().message(), "All 1 records are intact.");
}

} // namespace
} // namespace corvanta
