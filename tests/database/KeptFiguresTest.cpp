// The figures kept in summary rows against the same figures recomputed here from the
// documents, with plain queries: after each kind of store, and after each kind of change.

#include "StoreFixture.h"

#include "support/ShownFigures.h"

#include "common/Formatting.h"
#include "database/SqliteConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace corvanta {
namespace {

using testing::FigureTexts;
using testing::StoreFixture;

std::string money(double amount) {
    return formatTwoDecimals(amount);
}

constexpr int monthsShown = 30; // back to the documents of 2021 and 2022 below

// Reads each figure twice, once as the store shows it and once from the documents, and compares
// the texts. The using-declarations make the fixture's members public, because the lambdas in the
// case tables are not members of the class.
class KeptFiguresTest : public StoreFixture {
public:
    // For the cases of the tables below.
    using StoreFixture::addCustomer;
    using StoreFixture::addDocument;
    using StoreFixture::query;
    using StoreFixture::store;

    // Takes the store as a parameter so that a file opened a second time can be checked in the
    // same way.
    FigureTexts kept(DatabaseManager& db) { return testing::shownFigures(db, monthsShown); }

    // The condition is pasted into the SQL as it stands, and its values are bound through p. TOTAL
    // gives 0.0 when no row matches, where SUM would give NULL, so an empty store needs no special
    // case.
    double sum(DatabaseManager& db, const std::string& where, const std::vector<Value>& p = {}) {
        return toReal(db.cursor()
                          .execute("SELECT TOTAL(total_amount) FROM invoices WHERE "
                                   "document_type = 'Invoice' AND " +
                                       where,
                                   p)
                          .fetchone()
                          ->at(0));
    }
    // What the payments recorded on the invoices still awaiting payment add up to: they come
    // off the outstanding amounts and count as paid.
    double paidOnOpen(DatabaseManager& db, const std::string& where,
                      const std::vector<Value>& p = {}) {
        // Payments are stored in cents. TOTAL returns a floating-point number, so dividing by 100
        // keeps the cents. The condition has to name the invoice columns with the prefix i, as the
        // query joins two tables.
        return toReal(db.cursor()
                          .execute("SELECT TOTAL(p.amount_cents) / 100 FROM payments p JOIN "
                                   "invoices i ON i.id = p.invoice_id WHERE i.document_type = "
                                   "'Invoice' AND i.status IN ('Unpaid', 'Partial') AND " +
                                       where,
                                   p)
                          .fetchone()
                          ->at(0));
    }
    std::int64_t count(DatabaseManager& db, const std::string& where) {
        return toInt(db.cursor()
                         .execute("SELECT COUNT(*) FROM invoices WHERE document_type = "
                                  "'Invoice' AND " +
                                  where)
                         .fetchone()
                         ->at(0));
    }

    // The same figures from every document, read afresh: invoices alone count in money.
    FigureTexts reference(DatabaseManager& db) {
        // Starts with the bare column name, so that a query with a join can put "i." directly in
        // front of it.
        const std::string open = "status IN ('Unpaid', 'Partial')";
        FigureTexts t;
        // Revenue takes in every invoice whatever its status, so an unpaid one counts here too.
        t.add("revenue", money(sum(db, "1")));
        // The day is fixed in the query, so the store's clock must stand on 2024-03-05 whenever
        // the figures are compared.
        t.add("today", money(sum(db, "date_created = '2024-03-05'")));
        t.add("pending", std::to_string(count(db, open)));
        t.add("invoices", std::to_string(count(db, "1")));
        // Only the month labels are taken from the store; the amounts are summed afresh below. The
        // comparison therefore tests the amounts, not which months the store chooses to list.
        for (const auto& m : db.get_monthly_sales(monthsShown)) {
            static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            // Turns a label into the start of a stored date: "Mar 2024" is found at index 2,
            // becomes month 3 and gives the key "2024-03".
            const int month =
                int(std::find(std::begin(names), std::end(names), m.month.substr(0, 3)) -
                    std::begin(names)) +
                1;
            char key[16];
            std::snprintf(key, sizeof key, "%s-%02d", m.month.substr(4).c_str(), month);
            // A paid invoice counts in full, and an open one counts with the payments recorded on
            // it. Both fall in the month the invoice was created, even when the payment came
            // later. The sum is rounded once, after the two parts are added.
            t.add("month " + m.month,
                  money(roundToCents(
                      sum(db, "status = 'Paid' AND substr(date_created, 1, 7) = ?",
                          {std::string(key)}) +
                      paidOnOpen(db, "substr(i.date_created, 1, 7) = ?", {std::string(key)}))));
        }
        // The amounts here are the full totals by status; payments on open invoices are not taken
        // off.
        for (const char* status : {"Paid", "Partial", "Unpaid"})
            t.add(std::string("status ") + status,
                  std::to_string(count(db, std::string("status = '") + status + "'")) + " " +
                      money(roundToCents(sum(db, "status = ?", {std::string(status)}))));
        // Paid invoices come in with their whole amount and a 1, payments on open invoices with
        // their amount and a 0. One sum then gives the money received and the other the number of
        // paid invoices. The join leaves out documents without a customer, and the id settles the
        // order of equal sums.
        for (const auto& row :
             db.cursor()
                 .execute("SELECT c.name, TOTAL(x.amount) AS t, TOTAL(x.paid) FROM (SELECT "
                          "customer_id, total_amount AS amount, 1 AS paid FROM invoices WHERE "
                          "document_type = 'Invoice' AND status = 'Paid' UNION ALL SELECT "
                          "i.customer_id, p.amount_cents / 100.0, 0 FROM payments p JOIN "
                          "invoices i ON i.id = p.invoice_id WHERE i.document_type = 'Invoice' "
                          "AND i.status IN ('Unpaid', 'Partial')) x JOIN customers c ON c.id = "
                          "x.customer_id GROUP BY c.id ORDER BY t DESC, c.id LIMIT 5")
                 .fetchall())
            t.add("top", toText(row.at(0)) + " " + money(toReal(row.at(1))) + " " +
                             std::to_string(toInt(row.at(2))));
        // An aggregate without GROUP BY gives one row even when nothing matches. Both dates are
        // then NULL and show as N/A below.
        const auto dates = db.cursor()
                               .execute("SELECT MIN(date_created), MAX(date_created) FROM "
                                        "invoices WHERE document_type = 'Invoice' AND " +
                                        open)
                               .fetchone();
        // What is owed is the total of the open invoices less the payments on them. The condition
        // "1" adds nothing, because paidOnOpen already looks at open invoices only.
        t.add("outstanding", std::to_string(count(db, open)) + " " +
                                 money(roundToCents(sum(db, open) - paidOnOpen(db, "1"))) + " " +
                                 (isNull(dates->at(0)) ? "N/A" : toText(dates->at(0))) + " " +
                                 (isNull(dates->at(1)) ? "N/A" : toText(dates->at(1))));
        // The list shows the full total, not what is left after payments. The invoice number
        // decides between invoices of the same day, which keeps the cut at ten rows stable.
        for (const auto& row :
             db.cursor()
                 .execute("SELECT i.invoice_number, c.name, i.total_amount, i.status FROM "
                          "invoices i JOIN customers c ON c.id = i.customer_id WHERE "
                          "i.document_type = 'Invoice' AND i." +
                          open + " ORDER BY i.date_created, i.invoice_number LIMIT 10")
                 .fetchall())
            t.add("oldest", toText(row.at(0)) + " " + toText(row.at(1)) + " " +
                                money(toReal(row.at(2))) + " " + toText(row.at(3)));
        // A quotation stays open until an invoice is linked from it. Its own status plays no part,
        // so a quotation marked Paid still counts.
        const auto quotations =
            db.cursor()
                .execute("SELECT COUNT(*), TOTAL(total_amount) FROM invoices q WHERE "
                         "document_type = 'Quotation' AND NOT EXISTS (SELECT 1 FROM invoices m "
                         "WHERE m.linked_from_invoice_id = q.id AND m.document_type = 'Invoice')")
                .fetchone();
        t.add("open quotations",
              toText(quotations->at(0)) + " " + money(roundToCents(toReal(quotations->at(1)))));
        return t;
    }

    // Compares the shown texts first, so a difference appears as a readable line, and then asks
    // the store's own check, which must have nothing to report. The order matters after changes
    // made outside the store, where reading the figures is what builds them again.
    void expectFiguresAgree(DatabaseManager& db) {
        EXPECT_EQ(kept(db).lines, reference(db).lines);
        EXPECT_THAT(db.check_figures(), ::testing::IsEmpty());
    }

    // Documents of every type and status over three years and three customers, with
    // amounts of fractions of a cent as a 16 % tax gives them.
    void addMixedDocuments() {
        const auto asha = addCustomer("Asha");
        const auto baraka = addCustomer("Baraka");
        const auto gone = addCustomer("Gone");
        const char* types[] = {"Invoice", "Receipt", "Quotation", "Delivery Note"};
        const char* statuses[] = {"Paid", "Partial", "Unpaid"};
        const std::int64_t customers[] = {asha, baraka, gone};
        // The type changes at each step and the status at every fourth, so 12 steps cover every
        // pair of the two and 48 cover each pair four times. For i = 5 that is a Partial receipt
        // for the third customer, (10.05 + 36.55) * 1.16 = 54.056, dated 6 February 2022. Days
        // stop at 28, so they exist in every month. Among the invoices the customer moves in step
        // with the status: Paid for Asha, Partial for Baraka, Unpaid for Gone.
        for (int i = 0; i < 48; ++i) {
            const double total = (10.05 + i * 7.31) * 1.16;
            const LocalDateTime date = {2021 + i % 4, 1 + (i * 5) % 12, 1 + i % 28};
            // Every seventh document falls on the day the reference counts as today. The steps 0
            // and 28 are invoices, so that figure is not just zero.
            addDocument(customers[i % 3], total, types[i % 4], statuses[(i / 4) % 3],
                        i % 7 == 0 ? LocalDateTime{2024, 3, 5} : date);
        }
        // Deleted last, when its documents are already in the figures, so the kept rows have to
        // follow the loss of a customer as well.
        store().delete_customer(gone);
    }
};

// The kinds of store: each figure counts each sale once, and with invoices only every figure
// is what it always was.
struct StoreCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold no spaces or
    // punctuation.
    const char* name;
    std::function<void(KeptFiguresTest&)> fill;
};

// Runs one test for each way of filling an empty store. The figures are compared with the
// reference and not with fixed numbers, so a new case needs only its documents.
class KeptFiguresOfStoreTest : public KeptFiguresTest,
                               public ::testing::WithParamInterface<StoreCase> {};

// Invoices only; an invoice and the receipt that paid it; quotations only; all four types
// in all three statuses.
TEST_P(KeptFiguresOfStoreTest, AgreeWithTheDocuments) {
    GetParam().fill(*this);
    expectFiguresAgree(store());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, KeptFiguresOfStoreTest,
    ::testing::Values(StoreCase{"Empty",
                                [](KeptFiguresTest&) {
                                }},
                      StoreCase{"InvoicesOnly",
                                [](KeptFiguresTest& t) {
                                    // The amounts have fractions of a cent, so rounding each one
                                    // before adding could show in the sums.
                                    const auto asha = t.addCustomer("Asha");
                                    t.addDocument(asha, 11.658, "Invoice", "Paid", {2024, 2, 1});
                                    t.addDocument(asha, 1.005, "Invoice", "Unpaid", {2023, 11, 2});
                                    // An invoice without a customer counts in the totals and the
                                    // months but cannot appear in the lists by customer.
                                    t.addDocument(std::nullopt, 3.015, "Invoice", "Partial");
                                    t.addDocument(asha, 0.1, "Invoice", "Paid");
                                    // The status is in lower case on purpose: the store must file
                                    // it just as the reference's comparison with 'Paid' does.
                                    t.addDocument(asha, 0.2, "Invoice", "paid");
                                }},
                      StoreCase{"InvoiceAndItsReceipt",
                                [](KeptFiguresTest& t) {
                                    // The receipt repeats the amount of the invoice it pays.
                                    // Counting both documents would show 4063.20 where the sale
                                    // was 2031.60.
                                    const auto asha = t.addCustomer("Asha");
                                    const auto invoice = t.addDocument(asha, 2031.6);
                                    t.store().create_receipt_for_invoice(
                                        asha, {{"Item", 1, 2031.6, 2031.6}}, 0, 0, invoice);
                                }},
                      StoreCase{"QuotationsOnly",
                                [](KeptFiguresTest& t) {
                                    // No money figure may move here. The open quotations are
                                    // three, worth 60 + 70.5 + 80.25 = 210.75, although one is
                                    // marked Paid and one has no customer.
                                    const auto asha = t.addCustomer("Asha");
                                    t.addDocument(asha, 60, "Quotation");
                                    t.addDocument(asha, 70.5, "Quotation", "Paid", {2024, 1, 9});
                                    t.addDocument(std::nullopt, 80.25, "Quotation", "Partial");
                                }},
                      StoreCase{"AllFourTypesInThreeStatuses",
                                [](KeptFiguresTest& t) {
                                    t.addMixedDocuments();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The kinds of change: after each, the kept figures agree with the documents.
struct ChangeCase {
    const char* name;
    // Gets the base fixture, as in the other table. A case that needs firstOf casts it back, which
    // holds because this table is used only with KeptFiguresAfterChangeTest.
    std::function<void(KeptFiguresTest&)> change;
};

class KeptFiguresAfterChangeTest : public KeptFiguresTest,
                                   public ::testing::WithParamInterface<ChangeCase> {
public:
    // Finds the oldest document with this type and status as things stand now, so a call after a
    // change may give another document. One must exist, because MIN over no rows is NULL.
    std::int64_t firstOf(const std::string& type, const std::string& status) {
        return toInt(query("SELECT MIN(id) FROM invoices WHERE document_type = ? AND status = ?",
                           {type, status})[0][0]);
    }
};

TEST_P(KeptFiguresAfterChangeTest, AgreeWithTheDocuments) {
    // Each change starts from figures that are already filled, so it has to adjust rows and not
    // merely create them.
    addMixedDocuments();
    GetParam().change(*this);
    expectFiguresAgree(store());
    // And so does every later opening of the file.
    auto reopened = open(dbPath());
    // The first store is still open, so this second connection sees only what was committed. A
    // kept row left in an unfinished transaction would show as a difference here.
    expectFiguresAgree(*reopened);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptFiguresAfterChangeTest,
    ::testing::Values(
        ChangeCase{"Create",
                   [](KeptFiguresTest& t) {
                       t.addDocument(1, 5.5, "Invoice", "Paid");
                       // A date in an earlier month, so a past day and month have to change and
                       // not only today's.
                       t.addDocument(2, 6.5, "Invoice", "Unpaid", {2023, 12, 31});
                       t.addDocument(std::nullopt, 7.5, "Quotation");
                   }},
        ChangeCase{"StatusChange",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       t.store().update_invoice_status(self.firstOf("Invoice", "Unpaid"), "Paid");
                       t.store().update_invoice_status(self.firstOf("Invoice", "Paid"), "Partial");
                       // A change to a quotation must leave all invoice figures as they were.
                       t.store().update_invoice_status(self.firstOf("Quotation", "Paid"), "Unpaid");
                       // No document has this id, so the figures must not move.
                       t.store().update_invoice_status(99999, "Paid");
                   }},
        ChangeCase{"Delete",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       // Takes away one document of each kind that counts differently: a paid
                       // invoice, an open one and a quotation. The receipt counts in no figure, so
                       // removing it must subtract nothing.
                       t.store().delete_invoice(self.firstOf("Invoice", "Paid"));
                       t.store().delete_invoice(self.firstOf("Invoice", "Partial"));
                       t.store().delete_invoice(self.firstOf("Quotation", "Unpaid"));
                       t.store().delete_invoice(self.firstOf("Receipt", "Paid"));
                   }},
        ChangeCase{"Payments",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       const auto unpaid = self.firstOf("Invoice", "Unpaid");
                       // The invoice is for 79.4948, so these payments of 3.75 in all leave it
                       // open. They must come off what is outstanding and count in the invoice's
                       // month.
                       t.store().recordPayment(unpaid, {1.25, "2024-03-01", "Cash", ""});
                       t.store().recordPayment(unpaid, {2.5, "2024-03-02", "M-Pesa", "QK1"});
                       const auto partial = self.firstOf("Invoice", "Partial");
                       t.store().recordPayment(partial, {3, "2024-03-03", "Card", ""});
                       // Once the invoice is Paid, its full total counts as received. The payment
                       // of 3 must stop counting beside it, or that money would be in the month
                       // twice.
                       t.store().update_invoice_status(partial, "Paid");
                       const auto other = self.firstOf("Invoice", "Unpaid");
                       t.store().recordPayment(other, {0.5, "2024-03-04", "Cash", ""});
                       // Setting the status back by hand leaves an invoice that is Unpaid although
                       // a payment was recorded on it. The reference counts payments on Unpaid
                       // invoices too, so the kept figures have to do the same.
                       t.store().update_invoice_status(other, "Unpaid");
                   }},
        ChangeCase{"ReceiptForLessAndItsDeletion",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       const auto invoice = self.firstOf("Invoice", "Unpaid");
                       // The receipt is for 2, far less than the invoice's total, so the figures
                       // may not treat the invoice as settled in full unless its stored status
                       // says so.
                       t.store().create_receipt_for_invoice(1, {{"Item", 1, 2, 2}}, 0, 0, invoice);
                       const auto kept = self.firstOf("Invoice", "Unpaid");
                       t.store().create_receipt_for_invoice(1, {{"Item", 1, 1, 1}}, 0, 0, kept);
                       // The highest id belongs to the document made last, here the receipt for 1.
                       t.store().delete_invoice(
                           toInt(t.query("SELECT MAX(id) FROM invoices")[0][0]));
                       // Deletes an invoice that a receipt was made for, so the figures must also
                       // drop whatever that receipt had added to them.
                       t.store().delete_invoice(invoice);
                   }},
        ChangeCase{"Receipt",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       t.store().create_receipt_for_invoice(1, {{"Item", 1, 9, 9}}, 16, 0,
                                                            self.firstOf("Invoice", "Unpaid"));
                   }},
        ChangeCase{"InvoiceFromAQuotationAndItsDeletion",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       const auto quotation = self.firstOf("Quotation", "Unpaid");
                       t.store().create_document(1, {{"Item", 1, 5, 5}}, 0, 0, "Invoice", "Unpaid",
                                                 quotation, std::string("QUOTATION"));
                       // The second invoice is deleted again below, so its quotation has to return
                       // to the open ones while the first quotation stays closed.
                       const auto other = self.firstOf("Quotation", "Partial");
                       t.store().create_document(1, {{"Item", 1, 6, 6}}, 0, 0, "Invoice", "Unpaid",
                                                 other, std::string("QUOTATION"));
                       t.store().delete_invoice(
                           toInt(t.query("SELECT MAX(id) FROM invoices")[0][0]));
                   }},
        ChangeCase{"LinkMovedToAnotherQuotation",
                   [](KeptFiguresTest& t) {
                       auto& self = static_cast<KeptFiguresAfterChangeTest&>(t);
                       const auto first = self.firstOf("Quotation", "Unpaid");
                       const auto second = self.firstOf("Quotation", "Paid");
                       t.store().create_document(1, {{"Item", 1, 5, 5}}, 0, 0, "Invoice", "Unpaid",
                                                 first, std::string("QUOTATION"));
                       const auto invoice = toInt(t.query("SELECT MAX(id) FROM invoices")[0][0]);
                       // One call changes two quotations: the first loses its only invoice and is
                       // open again, and the second is closed.
                       t.store().set_document_link(invoice, second, "QUOTATION");
                   }},
        ChangeCase{"Reset",
                   [](KeptFiguresTest& t) {
                       t.store().reset_database();
                   }},
        ChangeCase{"DeleteBusinessData",
                   [](KeptFiguresTest& t) {
                       // The case states no expected numbers: the reference reads whatever
                       // documents are left, so the figures must match those.
                       t.store().delete_business_data();
                   }},
        // An earlier build of the program, or the sqlite3 shell, changes documents without
        // keeping the figures: they are built again before the next figure is read.
        ChangeCase{"OutsideTheStore",
                   [](KeptFiguresTest& t) {
                       // These statements go straight to the tables and past the store's methods,
                       // with one update, one delete and one insert so that each way of changing a
                       // row is covered.
                       t.query("UPDATE invoices SET status = 'Paid' WHERE status = 'Unpaid'");
                       t.query("DELETE FROM invoices WHERE id % 5 = 0");
                       t.query("INSERT INTO invoices (invoice_number, document_type, "
                               "date_created, status, total_amount) VALUES "
                               "('X-1', 'Invoice', '2024-03-05', 'Unpaid', 12.5)");
                       // Without the commit, the store opened again at the end of the test would
                       // not see these changes.
                       t.store().conn().commit();
                       // Has to come before any figure is read: reading builds them again, and the
                       // check would then find nothing to report.
                       EXPECT_THAT(t.store().check_figures(),
                                   ::testing::Contains(
                                       ::testing::HasSubstr("changes are not in the figures")));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Credit notes move an invoice's figures by what they credit: part of an unpaid invoice and
// later the rest (it becomes Credited), part of a paid one, and one deleted again after a
// payment. The check recomputes them all, and revenue falls by exactly what stays credited.
TEST_F(KeptFiguresTest, CreditNotesMoveTheFiguresByWhatTheyCredit) {
    addMixedDocuments();
    const double revenueBefore = store().get_sales_summary().total_revenue;
    const std::vector<LineRecord> lines = {{"Chair", 2, 50, 100}, {"Lamp", 1, 30, 30}};
    std::vector<std::int64_t> invoices;
    // Makes an invoice of the same lines each time and remembers its id for the sum at the end.
    // The new id is the highest one, so it must be read before another document is made.
    const auto invoice = [&](const char* status) {
        store().create_document(1, lines, 16, 5, "Invoice", status);
        invoices.push_back(toInt(query("SELECT MAX(id) FROM invoices")[0][0]));
        return invoices.back();
    };
    const auto unpaid = invoice("Unpaid");
    store().create_credit_note(unpaid, {{"Chair", 1, 50, 50}}, "Broken");
    // The first note took one of the two chairs. This one takes the other and the lamp, so nothing
    // of the invoice is left and its status becomes Credited.
    store().create_credit_note(unpaid, {{"Chair", 1, 50, 50}, {"Lamp", 1, 30, 30}}, "Returned");
    store().create_credit_note(invoice("Paid"), {{"Lamp", 1, 30, 30}}, "Returned");
    const auto partial = invoice("Unpaid");
    // The payment comes before the credit note, so deleting the note has to bring back the figures
    // of a partly paid invoice and not of an untouched one.
    store().recordPayment(partial, {40, "2024-03-01", "Cash", ""});
    store().create_credit_note(partial, {{"Chair", 1, 50, 50}}, "Late");
    // The credit note is the newest document, so the highest id is the note and not the invoice.
    store().delete_invoice(toInt(query("SELECT MAX(id) FROM invoices")[0][0]));

    EXPECT_EQ(store().get_document_heading(unpaid)->status, "Credited");
    EXPECT_EQ(store().credited_total(partial), 0) << "its credit note deleted";
    // What each invoice adds to revenue is its total less what stays credited. The fully credited
    // one adds only what its notes left, and the one whose note was deleted adds its whole total.
    double added = 0;
    for (const auto id : invoices)
        added += toReal(query("SELECT total_amount FROM invoices WHERE id = ?", {id})[0][0]) -
                 store().credited_total(id);
    EXPECT_EQ(money(store().get_sales_summary().total_revenue), money(revenueBefore + added));
    // The store's own check is used in place of expectFiguresAgree, because reference() sums
    // invoice totals and takes no credit notes off them.
    EXPECT_THAT(store().check_figures(), ::testing::IsEmpty());
    EXPECT_THAT(open(dbPath())->check_figures(), ::testing::IsEmpty());
}

// A restore puts another file in place of this one: its figures are its own, and a file from
// an earlier build, without summaries, gets them when first opened.
TEST_F(KeptFiguresTest, RestoredFileReadsItsOwnFigures) {
    addMixedDocuments();
    const auto copy = dir / "copy.db";
    const auto earlier = dir / "earlier.db";
    // VACUUM INTO writes a complete, separate database file of the present state, so later changes
    // to the store do not reach the two copies.
    store().cursor().execute("VACUUM INTO ?", {copy.string()});
    store().cursor().execute("VACUUM INTO ?", {earlier.string()});
    {
        // The block closes this connection before the file is copied into place below.
        SqliteConnection old(earlier);
        // The triggers are dropped by name because they do not go with the summary tables. Left
        // behind, they would mark the file as one that already had summaries.
        old.executeScript("DROP TABLE figure_state; DROP TABLE figure_statuses; "
                          "DROP TABLE figure_days; DROP TABLE figure_customers; "
                          "DROP TABLE figure_quotations; DROP TRIGGER figures_count_insert; "
                          "DROP TRIGGER figures_count_delete; DROP TRIGGER figures_count_update;");
    }
    // Added after the copies were taken, so the figures of the live store differ from those in
    // both files.
    addDocument(1, 999.99, "Invoice", "Paid");
    const FigureTexts before = kept(store());
    // The file is about to be overwritten, so the store has to let go of it first.
    store().close();

    for (const auto& restored : {copy, earlier}) {
        // The target exists in both rounds, and copy_file would fail on it without the overwrite
        // option. The store opened in a round is closed at its end, before the next file is copied
        // in.
        std::filesystem::copy_file(restored, dbPath(),
                                   std::filesystem::copy_options::overwrite_existing);
        auto db = open(dbPath());
        expectFiguresAgree(*db);
        // Agreement alone could not show that the old figures were dropped; they must also differ
        // from those of the replaced file.
        EXPECT_NE(kept(*db).lines, before.lines) << restored;
    }
}

// The rule of the figures changed in a later build: the summaries of an older rule are
// built again at opening.
TEST_F(KeptFiguresTest, SummariesOfAnotherRuleAreBuiltAgain) {
    addMixedDocuments();
    query("UPDATE figure_state SET rules = 0");
    // Emptying the days makes the rebuild visible: a store that only wrote the new rule number at
    // opening would then show months without sales.
    query("DELETE FROM figure_days");
    store().conn().commit();
    EXPECT_THAT(store().check_figures(),
                ::testing::Contains(::testing::HasSubstr("built with rules 0")));
    auto reopened = open(dbPath());
    expectFiguresAgree(*reopened);
}

// The check finds a kept row that went wrong and names it.
TEST_F(KeptFiguresTest, CheckNamesTheRowThatDisagrees) {
    addMixedDocuments();
    // Puts exactly one kept number off by one while the documents stay as they are.
    query("UPDATE figure_statuses SET invoices = invoices + 1 WHERE status = 'Paid'");
    query("UPDATE figure_state SET unaccounted = 0");
    store().conn().commit();
    // ElementsAre allows exactly one message, so the check must name the wrong row and complain of
    // no other.
    EXPECT_THAT(store().check_figures(),
                ::testing::ElementsAre(::testing::StartsWith("figure_statuses \"Paid\": kept")));
}

// Kept and summed once, the figures show exactly the money text of the sum of every stored
// total, for amounts with fractions of a cent too.
TEST_F(KeptFiguresTest, MoneyTextEqualsThatOfTheSumOfTheStoredTotals) {
    const auto asha = addCustomer("Asha");
    for (int i = 0; i < 400; ++i) {
        // 37 and 1000 have no common factor, so the 400 subtotals all differ, from 0.05 up to at
        // most 10.04. For i = 28, 1036 % 1000 = 36 gives 0.41.
        const double subtotal = 0.05 + (i * 37 % 1000) * 0.01;
        // The rates differ so that the totals end in various fractions of a cent: 0.42 at 7.25 %
        // is 0.45045 before the last amount is applied.
        const double rate = (i % 3 == 0) ? 16 : (i % 3 == 1 ? 7.25 : 8.875);
        // create_document is given no date here, so the clock is moved first to spread the
        // invoices over three months.
        clock.set({2024, 1 + i % 3, 1 + i % 28});
        store().create_document(asha, {{"Item", 1, subtotal, subtotal}}, rate, i % 5 * 0.01,
                                "Invoice", i % 2 ? "Paid" : "Unpaid");
    }
    // Back to the day the reference calls today. The loop made an invoice on it at i = 32, so that
    // figure is not empty, and other invoices now lie after today.
    clock.set({2024, 3, 5, 14, 7, 9});
    expectFiguresAgree(store());
}

} // namespace
} // namespace corvanta
