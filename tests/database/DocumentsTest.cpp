/*
 * Exercises how the store numbers, totals, lists, links and deletes documents, against a real
 * database file supplied by StoreFixture. Most tests write through the store's own calls and then
 * read the tables with plain SQL, so a value is checked as stored and not as the store reports it.
 * Triggers that raise an error force failures halfway through a write, to show that the whole
 * change is rolled back. Numbers and dates follow the fixture's clock, and row ids count up from 1
 * in each test, which is why many expectations name ids directly.
 */
#include "StoreFixture.h"

#include "database/SqliteConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace corvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::StoreFixture;
using ::testing::UnorderedElementsAre;

class DocumentsTest : public StoreFixture {
protected:
    // Stores a document without customer or items and returns its number, which is all the
    // numbering tests need.
    std::string create(const std::string& type = "Invoice") {
        return store().create_document(std::nullopt, {}, 0, 0, type);
    }

    template <class Record> std::vector<std::int64_t> ids(const std::vector<Record>& records) {
        std::vector<std::int64_t> result;
        for (const auto& r : records)
            result.push_back(r.id);
        return result;
    }

    // The raw listing carries no record type, so the id is found by column name and does not
    // depend on its position.
    std::vector<std::int64_t> ids(const RawTable& table) {
        std::vector<std::int64_t> result;
        for (const auto& r : table.rows)
            result.push_back(toInt(r.at(table.column("id"))));
        return result;
    }

    // The table name is joined into the SQL because a table cannot be a bound parameter.
    std::int64_t count(const std::string& table) {
        return toInt(query("SELECT COUNT(*) FROM " + table)[0][0]);
    }
};

// The year and month in the number come from the clock, but the count never starts over: the
// fourth invoice is 0004 although it is the first of February.
TEST_F(DocumentsTest, CountContinuesAcrossMonthsAndYears) {
    clock.set({2024, 1, 10});
    EXPECT_EQ(create(), "INV-202401-0001");
    EXPECT_EQ(create(), "INV-202401-0002");
    EXPECT_EQ(create(), "INV-202401-0003");
    clock.set({2024, 2, 1});
    EXPECT_EQ(create(), "INV-202402-0004");
    clock.set({2025, 12, 31});
    EXPECT_EQ(create(), "INV-202512-0005");
    EXPECT_EQ(toText(query("SELECT date_created FROM invoices ORDER BY id DESC")[0][0]),
              "2025-12-31");
}

TEST_F(DocumentsTest, EachTypeCountsOnItsOwnWithItsPrefix) {
    struct {
        const char* type;
        const char* number;
    } const cases[] = {
        {"Invoice", "INV-202403-0001"},   {"Receipt", "RCT-202403-0001"},
        {"Quotation", "QUO-202403-0001"}, {"Delivery Note", "DN-202403-0001"},
        {"Invoice", "INV-202403-0002"},   {"", "DOC-202403-0001"},
        {"", "DOC-202403-0002"},          {"invoice", "DOC-202403-0003"},
    };
    // The order of the cases matters. The receipt, quotation and delivery note in between do not
    // move the invoice count, so the fifth case gives INV 0002. The match on type is exact:
    // "invoice" in lower case falls under DOC, where the empty type already holds 0001 and 0002,
    // and so gets 0003.
    for (const auto& c : cases)
        EXPECT_EQ(create(c.type), c.number) << '"' << c.type << '"';
    // Types outside the four share the prefix, so the one with the fewer documents skips
    // the numbers already taken.
    EXPECT_EQ(toText(query("SELECT document_type FROM invoices ORDER BY id DESC")[0][0]),
              "invoice");
}

TEST_F(DocumentsTest, CountWidensFromTenThousandOn) {
    // Writes 0001 to 9999 straight into the table, so the store has to take account of numbers it
    // did not give itself.
    store().cursor().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 9999) INSERT INTO invoices (invoice_number, "
                             "document_type) SELECT printf('INV-202403-%04d', i), 'Invoice' "
                             "FROM n");
    store().conn().commit();
    // Two documents are needed here. As text, 9999 sorts above 10000, so a highest number found by
    // text order would lead to 10000 a second time.
    EXPECT_EQ(create(), "INV-202403-10000");
    EXPECT_EQ(create(), "INV-202403-10001");
}

// A number once given stays given: after deletions, even of every invoice, and after a reset.
TEST_F(DocumentsTest, NumbersAreNeverGivenAgainAfterADeletion) {
    EXPECT_EQ(create(), "INV-202403-0001");
    EXPECT_EQ(create(), "INV-202403-0002");
    // One invoice is left now, so a number made from the row count would be 0002 again, which is
    // still in use.
    store().delete_invoice(1);

    EXPECT_EQ(create(), "INV-202403-0003");
    EXPECT_EQ(create(), "INV-202403-0004");
    // These three deletions empty the table, so the next number can no longer be worked out from
    // the rows and has to come from the stored counter.
    store().delete_invoice(2);
    store().delete_invoice(3);
    store().delete_invoice(4);
    EXPECT_EQ(create(), "INV-202403-0005");

    clock.set({2024, 4, 1});
    EXPECT_EQ(create(), "INV-202404-0006");
    // The reset clears the documents but must keep the counter, hence 0007 afterwards and not
    // 0001.
    store().reset_database();
    EXPECT_EQ(create(), "INV-202404-0007");
}

// The counter moves with the document: a save that fails takes no number with it.
TEST_F(DocumentsTest, AFailedSaveLeavesNoGapInTheNumbers) {
    EXPECT_EQ(create(), "INV-202403-0001");
    store().cursor().execute("CREATE TRIGGER refuse AFTER INSERT ON invoice_items "
                             "WHEN NEW.product_name = 'refused' BEGIN "
                             "SELECT RAISE(ABORT, 'refused by the test'); END");
    store().conn().commit();
    // The trigger refuses the item, so the save fails as a whole. If the counter were advanced
    // outside that transaction, the next number would be 0003.
    EXPECT_THROW(store().create_document(std::nullopt, {{"refused", 1, 1, 1}}, 0, 0),
                 DatabaseError);
    EXPECT_EQ(create(), "INV-202403-0002");
}

// A file written before the counters existed: each series goes on after the highest number
// it holds, whatever the count of its documents; numbers not of the program's form are
// left out.
TEST_F(DocumentsTest, UpgradedFileCountsOnFromTheHighestNumberOfEachSeries) {
    // For invoices the January number 0007 beats the later 0003 of February, so the next is 0008;
    // 99x and OLD-99 do not count. The delivery note goes from 10020 to 10021, which needs the
    // digits read as a number of any width. Receipts have no rows and start at 0001.
    store().cursor().execute("INSERT INTO invoices (invoice_number, document_type) VALUES "
                             "('INV-202401-0007', 'Invoice'), ('INV-202402-0003', 'Invoice'), "
                             "('QUO-202312-0012', 'Quotation'), ('INV-202402-99x', 'Invoice'), "
                             "('OLD-99', 'Invoice'), ('DN-202401-10020', 'Delivery Note')");
    // Without this table the file looks like one from before the counters, and opening it again
    // has to rebuild them from the invoices.
    store().cursor().execute("DROP TABLE number_series");
    // The second connection opened below sees the rows and the dropped table only once they are
    // committed.
    store().conn().commit();
    auto upgraded = open(dbPath());
    for (const auto& [type, number] :
         std::vector<std::pair<std::string, std::string>>{{"Invoice", "INV-202403-0008"},
                                                          {"Quotation", "QUO-202403-0013"},
                                                          {"Delivery Note", "DN-202403-10021"},
                                                          {"Receipt", "RCT-202403-0001"}})
        EXPECT_EQ(upgraded->create_document(std::nullopt, {}, 0, 0, type), number) << type;
}

// The line totals, tax rate and discount are the input; subtotal, tax amount and total are what
// the invoice row must then hold.
struct TotalsCase {
    const char* name;
    std::vector<double> lineTotals;
    double taxRate;
    double discount;
    double subtotal;
    double taxAmount;
    double total;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// messages instead of the object's bytes.
void PrintTo(const TotalsCase& c, std::ostream* os) {
    *os << c.name;
}

class DocumentTotalsTest : public StoreFixture, public ::testing::WithParamInterface<TotalsCase> {};

// Each line has quantity 1 and its price as its total, so the subtotal is the plain sum of the
// line totals. EXPECT_EQ allows no tolerance, so rounding or a different order of arithmetic in
// the store would fail here.
TEST_P(DocumentTotalsTest, StoredUnroundedAsComputed) {
    const auto& c = GetParam();
    std::vector<LineRecord> items;
    for (double t : c.lineTotals)
        items.push_back({"Item", 1, t, t});
    store().create_document(std::nullopt, items, c.taxRate, c.discount);

    const auto row =
        query("SELECT subtotal, tax_rate, tax_amount, discount, total_amount FROM invoices")[0];
    EXPECT_EQ(row, (Row{c.subtotal, c.taxRate, c.taxAmount, c.discount, c.total}));
    EXPECT_EQ(store().debug_get_invoice_items(1).size(), c.lineTotals.size());
}

// Tax is taken on the subtotal before the discount, and the total may fall below zero: 100 + 50 is
// 150, 16 percent of it is 24, and 174 less a discount of 200 gives -26. In the last case the
// order of adding shows: 0.1 + 0.2 + 0.3 from the left is 0.6000000000000001, from the right 0.6.
INSTANTIATE_TEST_SUITE_P(
    Totals, DocumentTotalsTest,
    ::testing::Values(
        TotalsCase{"TaxOnTwoLines", {100, 50}, 16, 0, 150, 24, 174},
        TotalsCase{"DiscountBeyondTheTotal", {100, 50}, 16, 200, 150, 24, -26},
        TotalsCase{"NoLines", {}, 16, 5, 0, 0, -5},
        // 10 * (7 / 100) is 0.7000000000000001, 10 * 7 / 100 would be 0.7
        TotalsCase{"RateDividedFirst", {10}, 7, 0, 10, 10 * (7.0 / 100), 10 + 10 * (7.0 / 100)},
        TotalsCase{
            "LinesSummedInOrder", {0.1, 0.2, 0.3}, 0, 0, 0.1 + 0.2 + 0.3, 0, 0.1 + 0.2 + 0.3}),
    [](const auto& info) { return info.param.name; });

TEST_F(DocumentsTest, DocumentStoresWhatTheCallerGaveWithItsItemsInOrder) {
    const auto customer = addCustomer("Asha");
    // Gives every optional argument. Invoice 7 does not exist, so the link has to be stored as
    // given, without a lookup.
    store().create_document(customer, {{"Pen", 2, 1.5, 3}, {"Book", 1, 10, 9.5}}, 0, 0, "Receipt",
                            "Paid", 7, std::string("INVOICE"));
    // Leaves the optional arguments out, to pin their defaults: type Invoice, status Unpaid and no
    // link.
    store().create_document(std::nullopt, {}, 0, 0);

    const auto docs =
        query("SELECT customer_id, date_created, document_type, status, linked_from_invoice_id, "
              "linked_from_type FROM invoices ORDER BY id");
    EXPECT_EQ(docs[0],
              (Row{customer, "2024-03-05", "Receipt", "Paid", std::int64_t{7}, "INVOICE"}));
    EXPECT_EQ(docs[1], (Row{Value{}, "2024-03-05", "Invoice", "Unpaid", Value{}, Value{}}));

    const auto items = store().debug_get_invoice_items(1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (LineItem{1, 1, "Pen", 2, 1.5, 3.0}));
    EXPECT_EQ(items[1].product_name, "Book");
    EXPECT_EQ(items[1].total_price, 9.5); // the caller's total, not qty x price
}

TEST_F(DocumentsTest, FailingItemLeavesNothingOfTheDocumentAndNoLock) {
    // The trigger lets the first item in and refuses the second, so the failure comes when the
    // document is already partly written.
    store().cursor().execute("CREATE TRIGGER refuse BEFORE INSERT ON invoice_items "
                             "WHEN NEW.product_name = 'bad' BEGIN SELECT RAISE(ABORT, 'refused "
                             "item'); END");
    try {
        store().create_document(std::nullopt, {{"good", 1, 1, 1}, {"bad", 1, 1, 1}}, 0, 0);
        FAIL() << "no failure";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("refused item"));
    }
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(count("invoice_items"), 0);
    EXPECT_FALSE(store().conn().inTransaction());
    // A second connection has to be able to write; a write lock still held by the first one would
    // make this save fail.
    EXPECT_NO_THROW(open(dbPath())->save_setting("after", "failure"));
}

TEST_F(DocumentsTest, UnpaidCandidatesAreTheCustomersOpenInvoices) {
    const auto asha = addCustomer("Asha");
    const auto other = addCustomer("Other");
    // Unpaid and partly paid invoices of this customer count as open. The paid invoice, the
    // receipt and everything of the other customer must stay out, and the quotation shows up in
    // its own query alone.
    const auto unpaid = addDocument(asha, 1, "Invoice", "Unpaid", {2024, 1, 1});
    const auto partial = addDocument(asha, 2, "Invoice", "Partial", {2024, 2, 1});
    addDocument(asha, 3, "Invoice", "Paid");
    const auto quotation = addDocument(asha, 4, "Quotation", "Unpaid", {2024, 1, 15});
    addDocument(asha, 5, "Receipt", "Unpaid");
    addDocument(other, 6, "Invoice", "Unpaid");
    addDocument(other, 7, "Quotation", "Unpaid");

    const auto candidates = store().get_unpaid_invoices_for_customer(asha);
    EXPECT_EQ(ids(candidates), (std::vector<std::int64_t>{partial, unpaid})); // newest first
    EXPECT_EQ(candidates[0], (DocumentCandidate{partial, "INV-202402-0002", "2024-02-01", 2.0}));
    // The second argument is a limit, applied after sorting, so the newest invoice is the one that
    // stays.
    EXPECT_EQ(ids(store().get_unpaid_invoices_for_customer(asha, 1)),
              (std::vector<std::int64_t>{partial}));
    EXPECT_EQ(ids(store().get_quotations_for_customer(asha)),
              (std::vector<std::int64_t>{quotation}));
}

TEST_F(DocumentsTest, DocumentsWithoutACustomerRowAppearOnlyInTheDebugListing) {
    const auto gone = addCustomer("Gone");
    const auto kept = addCustomer("Kept");
    const auto orphan = addDocument(gone, 10);
    const auto noCustomer = addDocument(std::nullopt, 20);
    const auto shown = addDocument(kept, 30);
    // Deleting the customer leaves the document in place, with a customer_id that matches no row.
    store().delete_customer(gone);

    EXPECT_THAT(ids(store().debug_get_all_invoices_raw()), ElementsAre(shown, noCustomer, orphan));
    // These listings need a customer row for the name they show, so the orphan and the document
    // that never had a customer both drop out.
    EXPECT_THAT(ids(store().get_all_invoices()), ElementsAre(shown));
    EXPECT_THAT(ids(store().get_documents_by_type("Invoice")), ElementsAre(shown));
    EXPECT_EQ(store().get_recent_invoices().size(), 1u);
}

TEST_F(DocumentsTest, ListingsGiveTheirColumnsNewestFirstWithinTheirLimit) {
    const auto asha = addCustomer("Asha");
    // Odd numbers become invoices and even ones quotations, with the total equal to the row id.
    // Document 7 is therefore the fourth invoice, INV 0004, and document 6 the third quotation,
    // QUO 0003.
    for (int i = 1; i <= 7; ++i)
        addDocument(asha, i, i % 2 ? "Invoice" : "Quotation");

    const auto all = store().get_all_invoices();
    EXPECT_THAT(ids(all), ElementsAre(7, 6, 5, 4, 3, 2, 1));
    EXPECT_EQ(all[0], (ListedDocument{7, "INV-202403-0004", "Invoice", "2024-03-05", "Asha", 7.0,
                                      "Unpaid"}));

    // Without an argument the limit is five, which covers documents 7 down to 3; the last of them
    // is the second invoice.
    const auto recent = store().get_recent_invoices();
    ASSERT_EQ(recent.size(), 5u);
    EXPECT_EQ(recent[0], (RecentDocument{"INV-202403-0004", "2024-03-05", "Asha", "Unpaid", 7.0}));
    EXPECT_EQ(recent[4].invoice_number, "INV-202403-0002");
    EXPECT_EQ(store().get_recent_invoices(2).size(), 2u);

    const auto quotes = store().get_documents_by_type("Quotation", 2);
    EXPECT_THAT(ids(quotes), ElementsAre(6, 4));
    EXPECT_EQ(quotes[0],
              (TypedDocument{6, "QUO-202403-0003", "2024-03-05", "Asha", 6.0, "Unpaid"}));
}

TEST_F(DocumentsTest, CustomerChoicesAreEveryCustomerInTheOrderAdded) {
    store().add_customer("Zawadi", "0711", "z@example.com", "Box 1", std::nullopt);
    store().add_customer("Amani", "0722", "", "", std::nullopt);
    // A phone never given reads as empty text, as in every customer listing.
    query("INSERT INTO customers (name) VALUES ('Baraka')");
    // Removes id 1. The Zawadi added next is a new customer with id 4 and takes its place after
    // Baraka.
    query("DELETE FROM customers WHERE name = 'Zawadi'");
    store().add_customer("Zawadi", "0733", "", "", std::nullopt);

    EXPECT_THAT(store().customerChoices(),
                ElementsAre(CustomerChoice{2, "Amani", "0722"}, CustomerChoice{3, "Baraka", ""},
                            CustomerChoice{4, "Zawadi", "0733"}));
}

TEST_F(DocumentsTest, RawListingNamesTheColumnsInTheTableOrder) {
    addDocument(std::nullopt, 1);
    const RawTable raw = store().debug_get_all_invoices_raw();
    const auto& rows = raw.rows;
    // Listed in full on purpose: a column added to the table or moved within it has to be changed
    // here too, along with the count of 14 below.
    EXPECT_THAT(raw.columns, ElementsAre("id", "invoice_number", "document_type", "customer_id",
                                         "date_created", "status", "subtotal", "tax_rate",
                                         "tax_amount", "discount", "total_amount",
                                         "linked_from_invoice_id", "linked_from_type", "due_date"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 14u);
}

TEST_F(DocumentsTest, DeletingADocumentRemovesItsItemsOnly) {
    store().create_document(std::nullopt, {{"a", 1, 1, 1}, {"b", 1, 1, 1}}, 0, 0);
    store().create_document(std::nullopt, {{"c", 1, 1, 1}}, 0, 0, "Receipt", "Paid", 1,
                            std::string("INVOICE"));
    store().delete_invoice(1);

    EXPECT_TRUE(store().debug_get_invoice_items(1).empty());
    EXPECT_EQ(store().debug_get_invoice_items(2).size(), 1u);
    EXPECT_EQ(count("invoices"), 1);
    // The receipt still names the invoice it was made against.
    EXPECT_EQ(query("SELECT linked_from_invoice_id FROM invoices")[0][0], Value{std::int64_t{1}});
    // An id without a row is no error; the call simply removes nothing.
    EXPECT_NO_THROW(store().delete_invoice(99));
}

// The items go first; when the document itself cannot go, the items must come back.
TEST_F(DocumentsTest, RefusedDeletionKeepsTheItemsOfTheDocument) {
    addDocument(addCustomer("Asha"), 5);
    // Refuses the deletion of any invoice, so both calls below fail at a point where the items may
    // already be gone.
    store().cursor().execute("CREATE TRIGGER keep BEFORE DELETE ON invoices "
                             "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const std::function<void()> deletions[] = {[&] { store().delete_invoice(1); },
                                               [&] {
                                                   store().reset_database();
                                               }};
    // The second deletion runs on what the first one left, so the first has to restore every row
    // and end its transaction. The customer is counted because a reset clears more than the
    // documents.
    for (const auto& deletion : deletions) {
        EXPECT_THROW(deletion(), DatabaseError);
        EXPECT_FALSE(store().conn().inTransaction());
        EXPECT_EQ(count("invoice_items"), 1);
        EXPECT_EQ(count("invoices"), 1);
        EXPECT_EQ(count("customers"), 1);
    }
}

TEST_F(DocumentsTest, StatusIsTheOneFieldThatChanges) {
    addDocument(std::nullopt, 5);
    store().update_invoice_status(1, "Partial");
    // No document has this id, so the call must neither touch the existing one nor add a row.
    store().update_invoice_status(42, "Paid");
    EXPECT_EQ(query("SELECT status FROM invoices")[0][0], Value{"Partial"});
    EXPECT_EQ(count("invoices"), 1);
}

TEST_F(DocumentsTest, LinkIsSetOnlyForAGivenParent) {
    const auto doc = addDocument(std::nullopt, 5);
    // Reads the row afresh at each call, so the same check serves before and after the link is
    // set.
    const auto link = [&] {
        return query("SELECT linked_from_invoice_id, linked_from_type FROM invoices WHERE id = ?",
                     {doc})[0];
    };
    // A missing parent and a parent of 0 both mean no link. The type given with them must not be
    // stored either, or the row would name a kind of parent without a parent.
    store().set_document_link(doc, std::nullopt, "INVOICE");
    store().set_document_link(doc, 0, "INVOICE");
    EXPECT_EQ(link(), (Row{Value{}, Value{}}));
    store().set_document_link(doc, 3, "QUOTATION");
    EXPECT_EQ(link(), (Row{std::int64_t{3}, "QUOTATION"}));
}

TEST_F(DocumentsTest, LinkedDocumentsAreTheCustomersUnlinkedOnesAndThoseLinkedToIt) {
    const auto asha = addCustomer("Asha");
    const auto other = addCustomer("Other");
    const auto quote = addDocument(asha, 1, "Quotation", "Unpaid", {2024, 1, 1});
    const auto fromQuote = addDocument(asha, 2, "Invoice", "Unpaid", {2024, 2, 1});
    store().set_document_link(fromQuote, quote, "QUOTATION");
    // This one belongs to the same customer but is linked to document 99, which keeps it out of
    // the result.
    const auto elsewhere = addDocument(asha, 3, "Invoice", "Unpaid", {2024, 3, 1});
    store().set_document_link(elsewhere, 99, "INVOICE");
    const auto unlinked = addDocument(asha, 4, "Invoice", "Unpaid", {2024, 1, 20});
    addDocument(other, 5);

    const auto linked = store().get_linked_documents(quote);
    // The quotation itself is in the result, since it is an unlinked document of the customer. The
    // order follows the date and not the id: the unlinked invoice was added last, but its date of
    // 20 January puts it behind the one of 1 February.
    EXPECT_THAT(ids(linked), ElementsAre(fromQuote, unlinked, quote));
    EXPECT_EQ(linked[0], (LinkedDocument{fromQuote, "INV-202402-0001", "Invoice", 2.0, "Unpaid"}));
}

} // namespace
} // namespace corvanta
