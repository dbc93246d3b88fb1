/*
 * Checks credit notes and the protection of issued invoices on a real SQLite file. The credit
 * tests store an invoice, credit some of its lines and compare what the store then reports as
 * owed: balances, sales figures, the customer's statement and the printout. A refused credit must
 * leave the row counts as they were and no transaction open. The protection tests try to change
 * stored documents both through the store and over a separate connection, where only rules kept in
 * the file itself can refuse. Expected numbers and ids depend on the fixture's clock and on a
 * store that starts empty.
 */
#include "StoreFixture.h"

#include "database/PaymentRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace corvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The highest id is that of the document stored last, so call this right after storing one. On an
// empty table MAX gives NULL, so at least one document must exist.
std::int64_t newest(DatabaseManager& db) {
    return toInt(db.cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
}

class CreditNotesTest : public testing::StoreFixture {
protected:
    // An invoice of 2 × 100 and 1 × 50 at 10 % tax less 25: 250 + 25 − 25 = 250.
    std::int64_t addInvoice(const std::string& status = "Unpaid") {
        // Overwritten on each call: after two invoices the member holds the customer of the
        // second.
        customer = addCustomer("Amina Otieno");
        store().create_document(customer, {{"Chair", 2, 100, 200}, {"Lamp", 1, 50, 50}}, 10, 25,
                                "Invoice", status);
        return newest(store());
    }

    // The table name is joined into the statement because SQLite can bind values but not names;
    // pass only fixed names.
    std::int64_t count(const std::string& table) {
        return toInt(query("SELECT COUNT(*) FROM " + table).at(0).at(0));
    }

    // Reads the column directly and not through the store's own methods. An id that is not there
    // gives no row, and the first at(0) then fails.
    std::string statusOf(std::int64_t id) {
        return toText(query("SELECT status FROM invoices WHERE id = ?", {id}).at(0).at(0));
    }

    // 0 until addInvoice has run.
    std::int64_t customer = 0;
};

TEST_F(CreditNotesTest, CreditingEveryLineGivesTheInvoiceTotalAndMarksItCredited) {
    const auto invoice = addInvoice();
    // Credit notes are numbered in a series of their own: this one is 0001 although the invoice
    // already has 0001 under INV.
    EXPECT_EQ(store().create_credit_note(invoice, {{"Chair", 2, 100, 200}, {"Lamp", 1, 50, 50}},
                                         "Goods returned"),
              "CN-202403-0001");
    // All lines make up the whole subtotal, so the note carries the whole tax and the whole
    // discount: 250 + 25 − 25 = 250.
    EXPECT_DOUBLE_EQ(store().credited_total(invoice), 250);
    // Compared with a tolerance because the balance is computed in doubles and may miss 0 by a
    // rounding error.
    EXPECT_NEAR(store().invoice_balance(invoice), 0, 1e-9);
    EXPECT_EQ(statusOf(invoice), "Credited");
    EXPECT_TRUE(store().get_creditable_lines(invoice).empty());
    EXPECT_TRUE(store().get_creditable_invoices_for_customer(customer).empty());

    // A credit note is a row of invoices like other documents, with its reason in credit_notes,
    // joined by document_id. The checks below read the columns by position, so a change to this
    // list must be made there too.
    const auto note = query("SELECT document_type, customer_id, linked_from_invoice_id, "
                            "linked_from_type, reason, tax_amount, discount, total_amount "
                            "FROM invoices JOIN credit_notes ON document_id = id WHERE "
                            "invoice_number = 'CN-202403-0001'")
                          .at(0);
    EXPECT_EQ(toText(note.at(0)), "Credit Note");
    EXPECT_EQ(toInt(note.at(1)), customer);
    EXPECT_EQ(toInt(note.at(2)), invoice);
    EXPECT_EQ(toText(note.at(3)), "INVOICE");
    EXPECT_EQ(toText(note.at(4)), "Goods returned");
    EXPECT_DOUBLE_EQ(toReal(note.at(5)), 25);
    EXPECT_DOUBLE_EQ(toReal(note.at(6)), 25);
    EXPECT_DOUBLE_EQ(toReal(note.at(7)), 250);
    // The text names the invoice with the status the note has just given it, so one row records
    // both changes.
    EXPECT_EQ(toText(query("SELECT action || ': ' || details FROM change_log "
                           "ORDER BY id DESC LIMIT 1")
                         .at(0)
                         .at(0)),
              "Credit note issued: CN-202403-0001 · Credit Note · Amina Otieno · 250.00 · for "
              "INV-202403-0001 (now Credited) · Goods returned");
    EXPECT_TRUE(store().verify_change_record().intact());
}

TEST_F(CreditNotesTest, APartialCreditLeavesTheRestToCreditLater) {
    const auto invoice = addInvoice();
    store().create_credit_note(invoice, {{"Chair", 1, 100, 100}}, "One chair broken");
    // 100 of the 250 subtotal: 10 tax, 10 of the discount
    EXPECT_DOUBLE_EQ(store().credited_total(invoice), 100);
    EXPECT_DOUBLE_EQ(store().invoice_balance(invoice), 150);
    EXPECT_EQ(statusOf(invoice), "Unpaid");
    // One of the two chairs is left and the lamp is untouched; a line comes back with the quantity
    // still open and the invoice's unit price.
    EXPECT_THAT(store().get_creditable_lines(invoice),
                ElementsAre(CreditableLine{"Chair", 1, 100}, CreditableLine{"Lamp", 1, 50}));
    EXPECT_THAT(store().get_creditable_invoices_for_customer(customer),
                ElementsAre(CreditableInvoice{invoice, "INV-202403-0001", "2024-03-05", 150}));

    // The rest is 150 of the 250 subtotal, with 15 of the tax and 15 of the discount, so this note
    // comes to 150. Together with the first 100 it meets the total of 250, and only now does the
    // status change.
    EXPECT_EQ(store().create_credit_note(invoice, {{"Chair", 1, 100, 100}, {"Lamp", 1, 50, 50}},
                                         "Order cancelled"),
              "CN-202403-0002");
    EXPECT_EQ(statusOf(invoice), "Credited");
}

TEST_F(CreditNotesTest, TheBalanceIsTheTotalLessCreditsAndPayments) {
    const auto invoice = addInvoice();
    store().create_credit_note(invoice, {{"Chair", 1, 100, 100}}, "Returned");
    store().recordPayment(invoice, {50, "2024-03-05", "Cash", ""});
    // 250 less 100 credited less 50 paid leaves 100.
    EXPECT_DOUBLE_EQ(store().invoice_balance(invoice), 100);
    // what a further credit note may take is not lessened by the payment
    EXPECT_THAT(store().get_creditable_invoices_for_customer(customer),
                ElementsAre(CreditableInvoice{invoice, "INV-202403-0001", "2024-03-05", 150}));
}

// The ledger's balances (the saved list, the payment's cap, the aging) take credits off too.
TEST_F(CreditNotesTest, ThePaymentsLedgerOwesTheTotalLessCredits) {
    const auto invoice = addInvoice(); // 250
    store().create_credit_note(invoice, {{"Chair", 1, 100, 100}}, "Returned");
    // The ledger counts whole cents, so 250.00 − 100.00 is exactly 15000 and needs no tolerance.
    EXPECT_EQ(store().invoiceBalance(invoice).balance_cents, 15000);
    // The credit note is the newer document and takes the first place, so the invoice is at index
    // 1.
    EXPECT_EQ(store().latestBalances(5).at(1).balance_cents, 15000);
    // The cap is the balance after credits, to the cent: 150.01 is refused, while the 150 below is
    // accepted and settles the invoice.
    EXPECT_THROW(store().recordPayment(invoice, {150.01, "2024-03-05", "Cash", ""}),
                 std::invalid_argument);
    store().recordPayment(invoice, {150, "2024-03-05", "Cash", ""});
    EXPECT_EQ(store().invoiceBalance(invoice).balance_cents, 0);
    EXPECT_EQ(statusOf(invoice), "Paid");
}

// One credit note that must be refused: what it is drawn on, its lines, its reason, and a part of
// the message expected.
struct Refusal {
    const char* name;
    // Prepares the case and returns the id to credit. It may change the store first, and the id
    // need not be that of the invoice it is given.
    std::function<std::int64_t(std::int64_t invoice, DatabaseManager&)> target;
    std::vector<LineRecord> items;
    std::string reason;
    const char* message;
};

class CreditRefusalTest : public CreditNotesTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CreditRefusalTest, StoresNothing) {
    const auto invoice = addInvoice();
    // Runs before the rows are counted, because some cases store a document or a credit note here.
    // The counts then show only what the refused call did.
    const auto target = GetParam().target(invoice, store());
    const auto documents = count("invoices");
    const auto lines = count("invoice_items");
    const auto records = count("change_log");
    try {
        store().create_credit_note(target, GetParam().items, GetParam().reason);
        // Leaves the test at once. An exception of another type is not caught here and fails the
        // test as well.
        FAIL() << "stored";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
    }
    EXPECT_EQ(count("invoices"), documents);
    EXPECT_EQ(count("invoice_items"), lines);
    EXPECT_EQ(count("change_log"), records);
    // A transaction left open would draw the next statements on this connection into it.
    EXPECT_FALSE(store().conn().inTransaction());
}

// For the cases that credit the stored invoice just as it is.
const auto sameInvoice = [](std::int64_t invoice, DatabaseManager&) {
    return invoice;
};

// The invoice holds two chairs at 100 and one lamp at 50. Quantities are added up over the
// request, so 2 and 1 chairs are refused together although each line alone would fit. A name or
// price that the invoice does not have counts as nothing left to credit. A line's total must be
// its quantity times its price, so 1 × 100 given as 900 fails. A reason made of blanks counts as
// none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditRefusalTest,
    ::testing::Values(
        Refusal{"NoReason", sameInvoice, {{"Chair", 1, 100, 100}}, "  ", "needs a reason"},
        Refusal{"NoLines", sameInvoice, {}, "Returned", "at least one line"},
        Refusal{"MoreThanTheInvoiceHeld",
                sameInvoice,
                {{"Chair", 3, 100, 300}},
                "Returned",
                "\"Chair\" is credited for more than remains"},
        Refusal{"SameLineTwiceOverTheQuantity",
                sameInvoice,
                {{"Chair", 2, 100, 200}, {"Chair", 1, 100, 100}},
                "Returned",
                "more than remains"},
        Refusal{"ALineNotOnTheInvoice",
                sameInvoice,
                {{"Table", 1, 100, 100}},
                "Returned",
                "more than remains"},
        Refusal{
            "AnotherPrice", sameInvoice, {{"Chair", 1, 120, 120}}, "Returned", "more than remains"},
        Refusal{"ATotalAboveWhatTheLineHolds",
                sameInvoice,
                {{"Chair", 1, 100, 900}},
                "Returned",
                "credited for other than its quantity times its price"},
        Refusal{"AnInvoiceTotalLoweredAroundTheStore",
                [](std::int64_t invoice, DatabaseManager& db) {
                    // The lines stay as they were, so one chair is still open by quantity and
                    // price, and only the lowered total can refuse it.
                    db.cursor().execute("UPDATE invoices SET total_amount = 50 WHERE id = ?",
                                        {invoice});
                    // Ends the transaction of the update, since the test later requires that none
                    // is open.
                    db.conn().commit();
                    return invoice;
                },
                {{"Chair", 1, 100, 100}},
                "Returned",
                "exceeds the invoice's balance of 50.00"},
        Refusal{"WhatAnEarlierCreditTook",
                [](std::int64_t invoice, DatabaseManager& db) {
                    // Takes both chairs, so a third has nothing to draw on. The lamp is still
                    // open, so the invoice as a whole is not yet credited in full.
                    db.create_credit_note(invoice, {{"Chair", 2, 100, 200}}, "Returned");
                    return invoice;
                },
                {{"Chair", 1, 100, 100}},
                "Returned",
                "more than remains"},
        Refusal{"AQuotation",
                [](std::int64_t, DatabaseManager& db) {
                    // The quotation holds the very line the request credits, so only its type can
                    // be the reason for the refusal.
                    db.create_document(std::nullopt, {{"Chair", 1, 100, 100}}, 0, 0, "Quotation");
                    return newest(db);
                },
                {{"Chair", 1, 100, 100}},
                "Returned",
                "only from a stored invoice"},
        Refusal{"NoDocument",
                [](std::int64_t, DatabaseManager&) { return std::int64_t{99}; },
                {{"Chair", 1, 100, 100}},
                "Returned",
                "only from a stored invoice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreditNotesTest, ItsPrintoutNamesTheInvoiceAndTheReason) {
    const auto invoice = addInvoice();
    // The note is made in April and so gets the number 202404-0001, while the invoice it names
    // keeps its number and date from March.
    clock.set({2024, 4, 2, 9, 0, 0});
    store().create_credit_note(invoice, {{"Lamp", 1, 50, 50}}, "Scratched");
    const auto printed = store().get_printed_document(newest(store()));
    ASSERT_TRUE(printed.document);
    EXPECT_EQ(printed.document->document_type, "Credit Note");
    EXPECT_EQ(printed.document->invoice_number, "CN-202404-0001");
    EXPECT_EQ(printed.document->credited_invoice_number, "INV-202403-0001");
    EXPECT_EQ(printed.document->credited_invoice_date, "2024-03-05");
    EXPECT_EQ(printed.document->credit_reason, "Scratched");
    // other documents carry none
    EXPECT_EQ(store().get_printed_document(invoice).document->credited_invoice_number, "");
}

// Revenue and outstanding count every invoice at its total less its credit notes.
TEST_F(CreditNotesTest, FiguresCountAnInvoiceLessItsCredits) {
    const auto unpaid = addInvoice("Unpaid");
    const auto paid = addInvoice("Paid");
    const auto before = store().get_sales_summary();
    // Both invoices total 250 and both count, so revenue does not depend on whether an invoice has
    // been paid.
    EXPECT_DOUBLE_EQ(before.total_revenue, 500);
    store().create_credit_note(unpaid, {{"Chair", 1, 100, 100}}, "Returned");
    // The lamp is a fifth of the 250 subtotal and takes 5 of the tax and 5 of the discount, so
    // this note is 50; the chair's above is 100 + 10 − 10 = 100.
    store().create_credit_note(paid, {{"Lamp", 1, 50, 50}}, "Returned");

    const auto summary = store().get_sales_summary();
    EXPECT_DOUBLE_EQ(summary.total_revenue, 500 - 100 - 50);
    EXPECT_DOUBLE_EQ(summary.today_sales, 500 - 100 - 50);
    EXPECT_EQ(summary.pending_invoices, 1);
    EXPECT_EQ(summary.total_invoices, 2); // a credit note is no invoice
    // Only the unpaid invoice is outstanding, at 250 − 100; the paid one owes nothing although it
    // was credited too.
    EXPECT_DOUBLE_EQ(store().get_outstanding_summary().total, 150);
    const auto breakdown = store().get_payment_status_breakdown();
    EXPECT_DOUBLE_EQ(breakdown.at(0).second.total, 200); // Paid
    EXPECT_DOUBLE_EQ(breakdown.at(2).second.total, 150); // Unpaid
    // The month's sales hold the paid invoice alone, 250 − 50 = 200. The 150 of the unpaid one is
    // part of the revenue above but not of this figure.
    EXPECT_DOUBLE_EQ(store().get_monthly_sales(1).at(0).sales, 200);
    EXPECT_DOUBLE_EQ(store().get_top_customers().at(0).total, 200);

    // credited in full, the unpaid invoice is outstanding no more
    store().create_credit_note(unpaid, {{"Chair", 1, 100, 100}, {"Lamp", 1, 50, 50}}, "Returned");
    // A balance of 0 takes the invoice out of the count as well as out of the sum.
    EXPECT_EQ(store().get_outstanding_summary().count, 0);
    EXPECT_DOUBLE_EQ(store().get_outstanding_summary().total, 0);
    EXPECT_DOUBLE_EQ(store().get_sales_summary().total_revenue, 200);
}

// The oldest outstanding on the reports page and a customer's statement owe what the
// figures owe: the invoice less its credit notes and payments.
TEST_F(CreditNotesTest, OldestOutstandingAndStatementTakeCreditsOff) {
    const auto unpaid = addInvoice("Unpaid");
    store().create_credit_note(unpaid, {{"Chair", 1, 100, 100}}, "One chair broken");
    store().recordPayment(unpaid, {50, "2024-03-05", "Cash", ""});
    const auto oldest = store().get_oldest_outstanding(10);
    ASSERT_EQ(oldest.size(), 1u);
    // The total stays at the amount first invoiced; credits and payments show in the balance only.
    EXPECT_DOUBLE_EQ(oldest[0].total_amount, 250);
    EXPECT_DOUBLE_EQ(oldest[0].balance, 250 - 100 - 50);
    EXPECT_DOUBLE_EQ(store().get_outstanding_summary().total, oldest[0].balance);

    const auto statement = store().customerStatement(customer, "2024-03-01", "2024-03-31");
    // Description, charge, credit and running balance of each line, so that one comparison covers
    // the amounts and their order.
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>> lines;
    for (const StatementLine& l : statement.lines)
        lines.emplace_back(l.description, l.charge_cents, l.credit_cents, l.balance_cents);
    // The balance runs down from line to line: 25000 charged, 5000 paid leaves 20000, and 10000
    // credited leaves 10000. The payment is listed ahead of the note although it was stored after
    // it.
    EXPECT_THAT(lines, ElementsAre(std::tuple{"Invoice", 25000, 0, 25000},
                                   std::tuple{"Payment, Cash", 0, 5000, 20000},
                                   std::tuple{"Credit note CN-202403-0001, One chair broken", 0,
                                              10000, 10000}));
    EXPECT_EQ(statement.owed_cents, 10000);
}

// Stored "Paid" before payments were recorded, a credited invoice was paid what it still
// asked for: the statement must not count its credit twice.
TEST_F(CreditNotesTest, AStatementOfACreditedPaidInvoiceOwesNothing) {
    const auto paid = addInvoice("Paid");
    store().create_credit_note(paid, {{"Lamp", 1, 50, 50}}, "Returned");
    const auto statement = store().customerStatement(customer, "2024-03-01", "2024-03-31");
    std::vector<std::pair<std::string, std::int64_t>> credits;
    for (const StatementLine& l : statement.lines)
        if (l.credit_cents != 0)
            credits.emplace_back(l.description, l.credit_cents);
    // With no payment stored, the statement shows one for what the credit leaves: 25000 − 5000 =
    // 20000. Both credits together meet the 25000 charged; a payment line of 25000 would leave the
    // customer 5000 in credit.
    EXPECT_THAT(credits, ElementsAre(std::pair{"Paid (no payment recorded)", 20000},
                                     std::pair{"Credit note CN-202403-0001, Returned", 5000}));
    EXPECT_EQ(statement.owed_cents, 0);
    EXPECT_EQ(statement.overdue_cents, 0);
}

class ProtectionTest : public CreditNotesTest {
protected:
    // A statement on a connection of its own, as another tool runs it; the engine's
    // message, or empty when it ran.
    std::string otherTool(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // The result code is not looked at, because the message tells the outcome: it stays null
        // when the statement ran.
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // Copied before sqlite3_free releases the engine's buffer.
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        return message;
    }
};

TEST_F(ProtectionTest, OffUnlessTurnedOnAndTheStoreDeletesAsBefore) {
    EXPECT_FALSE(store().protects_issued_invoices());
    const auto invoice = addInvoice();
    // The empty message means that the update ran: with the setting off, the file itself refuses
    // nothing.
    EXPECT_EQ(otherTool("UPDATE invoices SET total_amount = 1"), "");
    store().delete_invoice(invoice);
    EXPECT_EQ(count("invoices"), 0);
}

// A statement that protection must refuse, with a part of the message it must give.
struct Tampering {
    const char* name;
    const char* sql;
    const char* message;
};

class ProtectedTamperingTest : public ProtectionTest,
                               public ::testing::WithParamInterface<Tampering> {};

TEST_P(ProtectedTamperingTest, IsRefusedOnAnotherConnection) {
    // In the empty store this invoice gets id 1, which several of the statements name; the receipt
    // and the credit note are reached by their type.
    const auto invoice = addInvoice();
    store().create_document(customer, {{"Desk", 1, 80, 80}}, 0, 0, "Receipt", "Paid");
    store().create_credit_note(invoice, {{"Lamp", 1, 50, 50}}, "Returned");
    // Turned on after the documents are stored, so protection has to cover those already there and
    // not only new ones.
    store().set_protects_issued_invoices(true);
    // Whole rows are compared, so a change to any column shows, including one left behind by a
    // statement refused part way.
    const auto before = query("SELECT * FROM invoices ORDER BY id");
    const auto lines = query("SELECT * FROM invoice_items ORDER BY id");
    EXPECT_THAT(otherTool(GetParam().sql), HasSubstr(GetParam().message));
    EXPECT_EQ(query("SELECT * FROM invoices ORDER BY id"), before);
    EXPECT_EQ(query("SELECT * FROM invoice_items ORDER BY id"), lines);
}

// TypeToQuotation is here because quotations stay free to delete: an invoice turned into one would
// lose its protection. LineAdded has a price of 0, so it would not upset the total, and is refused
// all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtectedTamperingTest,
    ::testing::Values(
        Tampering{"DeleteInvoice", "DELETE FROM invoices WHERE id = 1",
                  "An issued invoice cannot be deleted while \"Protect issued invoices\" is on"},
        Tampering{"DeleteReceipt", "DELETE FROM invoices WHERE document_type = 'Receipt'",
                  "cannot be deleted"},
        Tampering{"DeleteCreditNote", "DELETE FROM invoices WHERE document_type = 'Credit Note'",
                  "cannot be deleted"},
        Tampering{"Amount", "UPDATE invoices SET total_amount = 1 WHERE id = 1",
                  "An issued invoice cannot be changed"},
        Tampering{"Number", "UPDATE invoices SET invoice_number = 'X' WHERE id = 1",
                  "cannot be changed"},
        Tampering{"TypeToQuotation", "UPDATE invoices SET document_type = 'Quotation'",
                  "cannot be changed"},
        Tampering{"LinePrice", "UPDATE invoice_items SET unit_price = 1 WHERE invoice_id = 1",
                  "The lines of an issued invoice cannot be changed"},
        Tampering{"LineRemoved", "DELETE FROM invoice_items WHERE invoice_id = 1",
                  "An issued invoice cannot be deleted or changed"},
        Tampering{"LineAdded",
                  "INSERT INTO invoice_items (invoice_id, product_name, quantity, unit_price, "
                  "total_price) VALUES (1, 'Free', 1, 0, 0)",
                  "Lines cannot be added to an issued invoice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtectionTest, TheStoreRefusesAndLeavesQuotationsAndStatusesFree) {
    const auto invoice = addInvoice();
    store().create_document(customer, {{"Desk", 1, 80, 80}}, 0, 0, "Quotation");
    const auto quotation = newest(store());
    store().set_protects_issued_invoices(true);
    EXPECT_TRUE(store().protects_issued_invoices());

    EXPECT_THROW(store().delete_invoice(invoice), DatabaseError);
    // The refused deletion must also end its transaction, or the status change below would run
    // inside it.
    EXPECT_FALSE(store().conn().inTransaction());
    // Protection leaves the status free and still lets credit notes be issued; these are the ways
    // to settle or correct an invoice while it is on.
    store().update_invoice_status(invoice, "Paid");
    EXPECT_EQ(statusOf(invoice), "Paid");
    store().create_credit_note(invoice, {{"Lamp", 1, 50, 50}}, "Returned");
    store().delete_invoice(quotation);
    // The invoice and its credit note are left; the quotation could be deleted with protection on.
    EXPECT_EQ(count("invoices"), 2);

    store().set_protects_issued_invoices(false);
    // Once protection is off the invoice can go even though a credit note refers to it, and the
    // note stays behind as the one document left.
    store().delete_invoice(invoice);
    EXPECT_EQ(count("invoices"), 1);
}

TEST_F(ProtectionTest, AResetDeletesIssuedDocumentsAndLeavesProtectionOn) {
    // Both ways of clearing the data run in turn on the same store. They are wrapped in
    // std::function because the elements of the list need one common type, and two lambdas never
    // share one.
    for (const auto& reset :
         {std::function<void(DatabaseManager&)>([](DatabaseManager& db) { db.reset_database(); }),
          std::function<void(DatabaseManager&)>(
              [](DatabaseManager& db) { db.delete_business_data(); })}) {
        addInvoice();
        store().set_protects_issued_invoices(true);
        reset(store());
        EXPECT_EQ(count("invoices"), 0);
        EXPECT_EQ(count("invoice_items"), 0);
        // The reset has to get past the protection to delete the invoice, yet must leave the
        // setting as it found it.
        EXPECT_TRUE(store().protects_issued_invoices());
        EXPECT_THAT(otherTool("SELECT 1"), "");
    }
    // Checked after both rounds, so the chain has to hold across the two resets.
    EXPECT_TRUE(store().verify_change_record().intact());
}

// A file of an earlier build: no credit notes' table, no protection setting, no triggers.
TEST_F(ProtectionTest, AnEarlierFileOpensUnprotectedWithItsDocuments) {
    {
        // The tables are made by hand before store() is first used, so the store meets the older
        // layout when it opens the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "invoice_number TEXT UNIQUE NOT NULL, document_type TEXT, "
                               "customer_id INTEGER, date_created TEXT, status TEXT, "
                               "subtotal REAL, tax_rate REAL, tax_amount REAL, discount REAL, "
                               "total_amount REAL, linked_from_invoice_id INTEGER, "
                               "linked_from_type TEXT); "
                               "INSERT INTO invoices (invoice_number, document_type, status, "
                               "total_amount) VALUES ('INV-202401-0001', 'Invoice', 'Unpaid', 9)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the store opens the file, so that this connection holds no lock on it.
        sqlite3_close(db);
    }
    EXPECT_FALSE(store().protects_issued_invoices());
    EXPECT_EQ(count("invoices"), 1);
    // The query would fail if the table were missing, so a count of 0 shows that opening the file
    // has added it.
    EXPECT_EQ(count("credit_notes"), 0);
    store().delete_invoice(1);
    EXPECT_EQ(count("invoices"), 0);
}

} // namespace
} // namespace corvanta
