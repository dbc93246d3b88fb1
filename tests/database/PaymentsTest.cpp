/*
 * Exercises the ledger of payments against invoices and the figures the store draws from it:
 * balances, statuses, due dates, aging bands, outstanding totals and customer statements. A test
 * stores documents through the fixture, acts on them through the store, then compares what the
 * store reports, and often the rows themselves, with figures worked out by hand or summed in the
 * test. Amounts go in as doubles and mostly come back as whole cents. Expected dates rest on the
 * fixture's clock, which stands at 2024-03-05 unless a test moves it, and some tests count on
 * document ids running on by one.
 */
#include "StoreFixture.h"

#include "common/CalendarDate.h"
#include "common/Formatting.h"
#include "database/DatabaseError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace corvanta {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::StoreFixture;

// The helpers are public because the steps in the ledger table are lambdas outside the class and
// call them on a PaymentsTest reference.
class PaymentsTest : public StoreFixture {
public:
    std::int64_t invoice(double total, const std::string& status = "Unpaid") {
        return addDocument(addCustomer("Asha"), total, "Invoice", status);
    }
    // The fixed method and reference show up again in the statement test, as "Payment, M-Pesa
    // QK12"; change them together.
    Payment pay(std::int64_t id, double amount, const std::string& date = "2024-03-05") {
        return store().recordPayment(id, {amount, date, "M-Pesa", "QK12"});
    }
    // Returns the receipt's number, not its id. Tests that need the id use the invoice's id plus
    // one, so no other document may be stored between the two.
    std::string receipt(std::int64_t invoice_id, double total) {
        return store().create_receipt_for_invoice(std::nullopt, {{"Paid", 1, total, total}}, 0, 0,
                                                  invoice_id);
    }
    // Reads the column itself rather than a figure from the store. The row has to exist, since the
    // first row is taken unchecked.
    std::string status(std::int64_t id) {
        return toText(query("SELECT status FROM invoices WHERE id = ?", {id})[0][0]);
    }
    // A table name can't be a bound parameter in SQL, so it is joined into the text; pass literals
    // only.
    std::int64_t count(const std::string& table) {
        return toInt(query("SELECT COUNT(*) FROM " + table)[0][0]);
    }
};

// One ledger case: an invoice of `total` stored with `initial`, the steps done to it, and
// what it owes afterwards. A step may be refused; the case says how many were.
struct LedgerCase {
    const char* name;
    double total;
    // "Paid" or "Partial" here gives an invoice that has its status without any payment row behind
    // it.
    const char* initial;
    std::function<void(PaymentsTest&, DatabaseManager&, std::int64_t)> steps;
    std::int64_t balance_cents;
    const char* status;
    // How many payment rows the invoice has after the steps, which tells one payment of the whole
    // from several parts.
    std::size_t payments;
    int refused = 0;
};

// The base is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Ledger : public PaymentsTest, public ::testing::WithParamInterface<LedgerCase> {};

// Kept at file scope because the steps capture nothing and so have no other place to count. It
// carries over from case to case, so the test sets it to zero before each run.
int refusals = 0;

// Runs a step that the store may refuse, counting the refusal.
void refusable(const std::function<void()>& step) {
    // Just PaymentRefused counts as a refusal. Another exception, such as invalid_argument for a
    // malformed payment, passes through and fails the case.
    try {
        step();
    } catch (const PaymentRefused&) {
        ++refusals;
    }
}

// Totals and payments are in currency units but expected balances are in cents: 100 with 40 paid
// leaves 6000. The last number, the refusals, is left out where none is expected.
const LedgerCase ledgerCases[] = {
    {"full", 100, "Unpaid", [](auto& t, auto&, auto id) { t.pay(id, 100); }, 0, "Paid", 1},
    {"partial", 100, "Unpaid", [](auto& t, auto&, auto id) { t.pay(id, 40); }, 6000, "Partial", 1},
    {"several_partial", 100, "Unpaid",
     [](auto& t, auto&, auto id) {
         t.pay(id, 30);
         t.pay(id, 30);
         t.pay(id, 40);
     },
     0, "Paid", 3},
    {"tenths_add_up_to_the_total", 0.3, "Unpaid",
     [](auto& t, auto&, auto id) {
         // As doubles 0.1 + 0.2 comes to slightly more than 0.3, so a sum of doubles would look
         // like an over-payment. In cents it is 10 + 20 = 30, exactly the total.
         t.pay(id, 0.1);
         t.pay(id, 0.2);
     },
     0, "Paid", 2},
    {"overpayment_refused", 100, "Unpaid",
     [](auto& t, auto&, auto id) { refusable([&] { t.pay(id, 100.01); }); }, 10000, "Unpaid", 0, 1},
    {"overpayment_after_a_part_refused", 100, "Unpaid",
     [](auto& t, auto&, auto id) {
         // 60 leaves 40 owed, so the 50 that follows is refused although it is below the invoice's
         // total: the limit is the balance.
         t.pay(id, 60);
         refusable([&] { t.pay(id, 50); });
     },
     4000, "Partial", 1, 1},
    {"receipt_for_the_whole", 100, "Unpaid", [](auto& t, auto&, auto id) { t.receipt(id, 100); }, 0,
     "Paid", 1},
    {"receipt_for_less", 100, "Unpaid", [](auto& t, auto&, auto id) { t.receipt(id, 40); }, 6000,
     "Partial", 1},
    {"receipt_for_more_refused", 100, "Unpaid",
     [](auto& t, auto&, auto id) { refusable([&] { t.receipt(id, 150); }); }, 10000, "Unpaid", 0,
     1},
    {"receipt_after_marking_paid_documents_that_payment", 100, "Unpaid",
     [](auto& t, auto& db, auto id) {
         // Marking the invoice Paid already records a payment of 100. The receipt has to attach to
         // that one, so a single payment is expected, not two and not a refusal.
         db.update_invoice_status(id, "Paid");
         t.receipt(id, 100);
     },
     0, "Paid", 1},
    {"receipt_for_an_invoice_paid_before_payments", 100, "Paid",
     [](auto& t, auto&, auto id) { t.receipt(id, 100); }, 0, "Paid", 1},
    {"deleting_the_receipt_owes_it_again", 100, "Unpaid",
     [](auto& t, auto& db, auto id) {
         t.receipt(id, 40);
         // id + 1 is the receipt, stored right after the invoice. Deleting it must take its
         // payment of 40 along, which brings the balance back to 10000.
         db.delete_invoice(id + 1);
     },
     10000, "Unpaid", 0},
    {"status_paid_records_the_balance", 100, "Unpaid",
     [](auto&, auto& db, auto id) { db.update_invoice_status(id, "Paid"); }, 0, "Paid", 1},
    {"status_paid_after_a_part", 100, "Unpaid",
     [](auto& t, auto& db, auto id) {
         t.pay(id, 30);
         // Only what is still owed is recorded, 70 after the 30, so two payments add up to the
         // total.
         db.update_invoice_status(id, "Paid");
     },
     0, "Paid", 2},
    {"status_unpaid_removes_payments", 100, "Unpaid",
     [](auto& t, auto& db, auto id) {
         t.pay(id, 30);
         db.update_invoice_status(id, "Unpaid");
     },
     10000, "Unpaid", 0},
    {"status_partial_keeps_a_part", 100, "Unpaid",
     [](auto& t, auto& db, auto id) {
         t.pay(id, 30);
         // A payment of 30 fits the status Partial, so it stays and 7000 is still owed.
         db.update_invoice_status(id, "Partial");
     },
     7000, "Partial", 1},
    {"status_partial_without_payments", 100, "Unpaid",
     [](auto&, auto& db, auto id) { db.update_invoice_status(id, "Partial"); }, 10000, "Partial",
     0},
    {"status_partial_from_paid_removes_payments", 100, "Unpaid",
     [](auto& t, auto& db, auto id) {
         t.pay(id, 100);
         // A payment of the whole 100 contradicts Partial, so it is removed and the full 10000 is
         // owed again, while the status stays as chosen.
         db.update_invoice_status(id, "Partial");
     },
     10000, "Partial", 0},
    {"paid_before_payments_owes_nothing", 100, "Paid",
     [](auto& t, auto&, auto id) { refusable([&] { t.pay(id, 1); }); }, 0, "Paid", 0, 1},
    {"partial_before_payments_owes_the_whole", 100, "Partial",
     [](auto& t, auto&, auto id) { t.pay(id, 100); }, 0, "Paid", 1},
};

TEST_P(Ledger, EndsWithTheExpectedBalanceAndStatus) {
    const LedgerCase& c = GetParam();
    const std::int64_t id = invoice(c.total, c.initial);
    refusals = 0;
    c.steps(*this, store(), id);
    EXPECT_EQ(refusals, c.refused);
    EXPECT_EQ(store().invoiceBalance(id).balance_cents, c.balance_cents);
    EXPECT_EQ(status(id), c.status);
    EXPECT_EQ(store().invoicePayments(id).size(), c.payments);
    // Holds for refused steps too: a refusal that left its transaction open would be caught here.
    EXPECT_FALSE(store().conn().inTransaction());
}

// The case name becomes part of the test's name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Ledger, ::testing::ValuesIn(ledgerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentsTest, OverpaymentMessageNamesTheBalance) {
    store().save_setting("currency", "KES ");
    const std::int64_t id = invoice(2031.6);
    // Brings 2,031.60 down to 2,000.00, so the message can be seen to give the balance and not the
    // total.
    pay(id, 31.6);
    try {
        pay(id, 2500);
        FAIL() << "an over-payment was recorded";
    } catch (const PaymentRefused& e) {
        EXPECT_THAT(e.what(), HasSubstr("balance of KES 2,000.00"));
        EXPECT_THAT(e.what(), HasSubstr("INV-202403-0001"));
    }
}

TEST_F(PaymentsTest, AmountsThatAreNoPaymentAreRefusedBeforeAnythingIsWritten) {
    const std::int64_t id = invoice(100);
    // NaN compares false with every number, so a plain "not above zero" check can miss it. 0.004
    // is positive but rounds to no cents at all, and 1e300 is far beyond what 64-bit cents can
    // hold.
    for (double amount : {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), -5.0, 0.0, 0.004, 1e300}) {
        EXPECT_THROW(pay(id, amount), std::invalid_argument) << amount;
    }
    EXPECT_THROW(pay(id, 10, "5 March"), std::invalid_argument);
    // Has the right shape but names no real day: February 2024 ends on the 29th.
    EXPECT_THROW(pay(id, 10, "2024-02-30"), std::invalid_argument);
    EXPECT_THROW(store().recordPayment(id, {10, "2024-03-05", "Barter", ""}),
                 std::invalid_argument);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(status(id), "Unpaid");
}

TEST_F(PaymentsTest, OnlyInvoicesTakePayments) {
    const std::int64_t quote = addDocument(std::nullopt, 50, "Quotation");
    EXPECT_THROW(pay(quote, 10), PaymentRefused);
    // The quotation is the newest document, so the next id belongs to nothing. An unknown id is
    // refused in the same way as a document of the wrong type.
    EXPECT_THROW(pay(quote + 1, 10), PaymentRefused) << "no such document";
    EXPECT_EQ(count("payments"), 0);
}

TEST_F(PaymentsTest, APaymentIsStoredAsGivenInWholeCents) {
    const std::int64_t id = invoice(100);
    // 12.125 is exact in binary, so 1212.5 cents is a true tie. Rounding halves away from zero
    // would give 1213.
    const Payment recorded = store().recordPayment(id, {12.125, "2024-03-01", "Cheque", ""});
    EXPECT_EQ(recorded.amount_cents, 1212) << "an exact half goes to the even cent";
    EXPECT_THAT(store().invoicePayments(id),
                ElementsAre(Payment{recorded.id, id, 1212, "2024-03-01", "Cheque", "", {}}));
}

TEST_F(PaymentsTest, AFailedStatusChangeLeavesNoPaymentBehind) {
    const std::int64_t id = invoice(100);
    // Makes every update of an invoice fail, so the payment is undone only if it shares a
    // transaction with the status change that follows it.
    query("CREATE TRIGGER frozen BEFORE UPDATE ON invoices BEGIN SELECT RAISE(ABORT, 'frozen'); "
          "END");
    // The trigger is committed first, so that rolling back the failed payment can't remove it
    // before the second attempt.
    store().conn().commit();
    EXPECT_THROW(pay(id, 40), DatabaseError);
    EXPECT_THROW(store().update_invoice_status(id, "Paid"), DatabaseError);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_FALSE(store().conn().inTransaction());
}

TEST_F(PaymentsTest, ARefusedReceiptIsNotStored) {
    const std::int64_t id = invoice(100);
    EXPECT_THROW(receipt(id, 100.01), PaymentRefused);
    // Receipts are rows of the invoices table as well, so a count of 1 means that only the invoice
    // is there.
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_EQ(status(id), "Unpaid");
}

TEST_F(PaymentsTest, AReceiptPaymentNamesItsReceipt) {
    const std::int64_t id = invoice(100);
    const std::string number = receipt(id, 40);
    const std::vector<Payment> payments = store().invoicePayments(id);
    ASSERT_EQ(payments.size(), 1u);
    // The payment points at the receipt by id, while its reference carries the receipt's number as
    // text.
    EXPECT_EQ(payments[0].receipt_id, id + 1);
    EXPECT_EQ(payments[0].reference, "Receipt " + number);
    EXPECT_EQ(payments[0].amount_cents, 4000);
}

TEST_F(PaymentsTest, DeletingAnInvoiceDeletesItsPayments) {
    const std::int64_t kept = invoice(50);
    const std::int64_t gone = invoice(100);
    pay(kept, 10);
    pay(gone, 10);
    pay(gone, 20);
    store().delete_invoice(gone);
    // Of three payments only the one on the kept invoice remains, and that invoice still owes 50 -
    // 10 = 40.
    EXPECT_EQ(count("payments"), 1);
    EXPECT_EQ(store().invoiceBalance(kept).balance_cents, 4000);
}

TEST_F(PaymentsTest, ResetAndDeletingBusinessDataEmptyTheLedger) {
    pay(invoice(100), 10);
    store().reset_database();
    EXPECT_EQ(count("payments"), 0);
    // A new payment is needed here; after the reset the ledger is empty, and the last check would
    // hold without any deletion.
    pay(invoice(100), 10);
    store().delete_business_data();
    EXPECT_EQ(count("payments"), 0);
}

TEST_F(PaymentsTest, StatusPreviewSaysWhatTheDialogWillDo) {
    const std::int64_t id = invoice(100);
    pay(id, 30);
    pay(id, 20);
    // The three fields are the cents a new payment would record, the number of payments that would
    // be removed, and their sum in cents. With 30 and 20 paid of 100, Paid would record 5000,
    // Unpaid would remove 2 payments worth 5000, and Partial would change nothing.
    EXPECT_EQ(store().previewStatusChange(id, "Paid"), (StatusChange{5000, 0, 0}));
    EXPECT_EQ(store().previewStatusChange(id, "Unpaid"), (StatusChange{0, 2, 5000}));
    EXPECT_EQ(store().previewStatusChange(id, "Partial"), (StatusChange{}));
    const std::int64_t quote = addDocument(std::nullopt, 50, "Quotation");
    EXPECT_EQ(store().previewStatusChange(quote, "Paid"), (StatusChange{}));
    store().update_invoice_status(quote, "Paid");
    EXPECT_EQ(status(quote), "Paid");
    // Still the two payments made above: the previews wrote nothing, and marking a quotation Paid
    // records no payment.
    EXPECT_EQ(count("payments"), 2);
}

TEST_F(PaymentsTest, MarkingPaidRecordsTodaysPayment) {
    const std::int64_t id = invoice(100);
    // Moves the clock after the invoice is made, so the payment's date can only come from the day
    // of the status change.
    clock.set({2024, 4, 2, 9, 0, 0});
    store().update_invoice_status(id, "Paid");
    const std::vector<Payment> payments = store().invoicePayments(id);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].date, "2024-04-02");
    EXPECT_EQ(payments[0].method, "Other");
    EXPECT_EQ(payments[0].amount_cents, 10000);
}

// Due dates

TEST_F(PaymentsTest, NewInvoicesAreDueAfterTheTermAndOthersNever) {
    EXPECT_EQ(store().paymentTermDays(), 30);
    const std::int64_t month = invoice(10);
    // Changes the term for later invoices only. The first one keeps the date it was given when
    // made, 30 days after 2024-03-05; with a term of 0 an invoice is due the day it is made.
    store().setPaymentTermDays(0);
    const std::int64_t onReceipt = invoice(10);
    const std::int64_t quote = addDocument(std::nullopt, 10, "Quotation");
    const std::string stated =
        store().create_document(std::nullopt, {}, 0, 0, "Invoice", "Unpaid", std::nullopt,
                                std::nullopt, std::string("2024-06-30"));
    const auto dueOf = [&](std::int64_t id) {
        return toText(query("SELECT due_date FROM invoices WHERE id = ?", {id})[0][0]);
    };
    EXPECT_EQ(dueOf(month), "2024-04-04");
    EXPECT_EQ(dueOf(onReceipt), "2024-03-05");
    EXPECT_TRUE(isNull(query("SELECT due_date FROM invoices WHERE id = ?", {quote})[0][0]));
    // quote + 1 is the invoice created with a stated date, which wins over the term of 0.
    EXPECT_EQ(dueOf(quote + 1), "2024-06-30");
    EXPECT_THROW(store().create_document(std::nullopt, {}, 0, 0, "Invoice", "Unpaid", std::nullopt,
                                         std::nullopt, std::string("soon")),
                 std::invalid_argument);
    EXPECT_THROW(store().setPaymentTermDays(-1), std::invalid_argument);
}

TEST_F(PaymentsTest, AnUnreadableTermFallsBackToThirtyDays) {
    // Saved as plain settings, past the check in setPaymentTermDays. Empty text, letters, a
    // negative number, trailing characters and a number too large each have to read as 30, not as
    // an error or a partly read 12.
    for (const char* stored : {"", "abc", "-3", "12x", "99999"}) {
        store().save_setting("payment_term_days", stored);
        EXPECT_EQ(store().paymentTermDays(), 30) << stored;
    }
    store().save_setting("payment_term_days", "14");
    EXPECT_EQ(store().paymentTermDays(), 14);
}

TEST_F(PaymentsTest, InvoicesWithoutADueDateAreDueAfterTheTermWhenRead) {
    const std::int64_t id =
        addDocument(addCustomer("Asha"), 100, "Invoice", "Unpaid", {2024, 1, 10, 9, 0, 0});
    // Leaves the invoice without a stored due date, so the list has to work one out from its
    // creation date and the term in force when read: 2024-01-10 plus 14 days is 2024-01-24.
    query("UPDATE invoices SET due_date = NULL");
    store().conn().commit();
    store().setPaymentTermDays(14);
    const std::vector<DocumentBalance> listed = store().latestBalances(5);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, id);
    EXPECT_EQ(listed[0].due_date, "2024-01-24");
    EXPECT_EQ(listed[0].days_late, 41) << "on 2024-03-05";
    EXPECT_EQ(listed[0].balance_cents, 10000);
}

TEST_F(PaymentsTest, TheListGivesBalancesAndLatenessOfInvoicesOnly) {
    const std::int64_t customer = addCustomer("Asha");
    const std::int64_t late = addDocument(customer, 100, "Invoice", "Unpaid", {2024, 1, 1});
    const std::int64_t paid = addDocument(customer, 100, "Invoice", "Unpaid", {2024, 1, 1});
    addDocument(customer, 100, "Quotation", "Unpaid", {2024, 1, 1});
    pay(late, 25);
    pay(paid, 100);
    const std::vector<DocumentBalance> listed = store().latestBalances(10);
    // The newest comes first. All three have the same creation date, so the ids decide and the
    // quotation, stored last, leads.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].document_type, "Quotation");
    EXPECT_EQ(listed[0].due_date, "");
    EXPECT_EQ(listed[0].days_late, 0);
    EXPECT_EQ(listed[1].id, paid);
    EXPECT_EQ(listed[1].days_late, 0) << "nothing owed, so never late";
    EXPECT_EQ(listed[2].id, late);
    EXPECT_EQ(listed[2].status, "Partial");
    EXPECT_EQ(listed[2].balance_cents, 7500);
    EXPECT_EQ(listed[2].due_date, "2024-01-31");
    // Due on 2024-01-31: 29 days of February and 5 of March make 34.
    EXPECT_EQ(listed[2].days_late, 34);
}

TEST_F(PaymentsTest, AnInvoiceTooLargeForCentsStillListsAndCounts) {
    // 1e20 is 1e22 cents, while a 64-bit integer ends near 9.2e18. The exact amount can't be kept,
    // so the test asks only that the list and the single balance give the same figure.
    const std::int64_t id = invoice(1e20);
    EXPECT_EQ(store().latestBalances(5).at(0).balance_cents,
              store().invoiceBalance(id).total_cents);
    // The invoice was made today and is not due yet, so it counts in the first band.
    EXPECT_EQ(store().agingSummary()[0].count, 1);
    EXPECT_THAT(store().check_figures(), ::testing::IsEmpty());
}

// Aging

struct AgingCase {
    const char* name;
    // Negative while the due date is still ahead.
    long days_late;
    AgingBand band;
};

class Aging : public PaymentsTest, public ::testing::WithParamInterface<AgingCase> {};

// Each limit is tested from both sides: 0 and 1, 30 and 31, 60 and 61, 90 and 91. An invoice due
// today is not late yet.
const AgingCase agingCases[] = {
    {"due_later", -5, AgingBand::Current},     {"due_today", 0, AgingBand::Current},
    {"one_day", 1, AgingBand::Late1To30},      {"thirty", 30, AgingBand::Late1To30},
    {"thirty_one", 31, AgingBand::Late31To60}, {"sixty", 60, AgingBand::Late31To60},
    {"sixty_one", 61, AgingBand::Late61To90},  {"ninety", 90, AgingBand::Late61To90},
    {"ninety_one", 91, AgingBand::LateOver90}, {"a_year", 365, AgingBand::LateOver90},
};

TEST_P(Aging, AnInvoiceFallsInItsBand) {
    const AgingCase& c = GetParam();
    const std::int64_t id = invoice(100);
    pay(id, 40);
    // Counts back from the clock's day: 31 days late means due on 2024-02-03, and -5 means due on
    // 2024-03-10.
    store().setDueDate(id, CalendarDate::of(2024, 3, 5).plusDays(-c.days_late).text());
    const AgingSummary summary = store().agingSummary();
    for (int band = 0; band < agingBandCount; ++band) {
        // Every band is checked, not only the expected one, so an invoice counted twice or in the
        // wrong band fails. The 6000 is the balance after the payment of 40, and the list of
        // invoices has to agree with the summary.
        const bool here = band == int(c.band);
        EXPECT_EQ(summary[band], (AgingTotal{here ? 1 : 0, here ? 6000 : 0})) << band;
        EXPECT_EQ(store().agedInvoices(AgingBand(band)).size(), here ? 1u : 0u) << band;
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Aging, ::testing::ValuesIn(agingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Invoices with none, one and many payments, spread over the bands, against a count made
// here from what the test stored.
TEST_F(PaymentsTest, AgingEqualsAReferenceAtNoneOneAndManyPayments) {
    const std::int64_t customer = addCustomer("Asha");
    AgingSummary expected{};
    for (int i = 0; i < 40; ++i) {
        const double total = 10 + i * 7.35;
        const std::int64_t id = addDocument(customer, total, "Invoice", "Unpaid");
        // Repeats every ten invoices as -10, 3, 16, 29 and so on up to 107, which reaches all the
        // bands.
        const long late = (i * 13) % 130 - 10;
        store().setDueDate(id, CalendarDate::of(2024, 3, 5).plusDays(-late).text());
        const int payments = i % 4 == 3 ? 5 : i % 4; // 0, 1, 2 and 5
        std::int64_t paid = 0;
        for (int p = 0; p < payments; ++p) {
            // At most five payments, 5.55 in all, stay below the smallest total of 10, so none is
            // refused.
            pay(id, 1.11);
            paid += 111;
        }
        // These are the invoices 107 days late. Marking them Paid clears their balance, so they
        // are left out of the expected figures; those 94 days late still fill the last band.
        if (i % 10 == 9) {
            store().update_invoice_status(id, "Paid");
            continue;
        }
        AgingTotal& band = expected[std::size_t(agingBandFor(late))];
        ++band.count;
        // For i = 1 the total is 17.35 with one payment, so 1735 - 111 = 1624 cents are added.
        band.balance_cents += std::llround(total * 100) - paid;
    }
    // Both are old enough to be late, but a quotation is never owed and a Paid invoice has no
    // balance, so neither may appear.
    addDocument(customer, 99, "Quotation", "Unpaid", {2023, 1, 1});
    addDocument(customer, 99, "Invoice", "Paid", {2023, 1, 1});
    EXPECT_EQ(store().agingSummary(), expected);
}

// The kept balances count from the day an invoice was made when it states no due date, so
// a new payment term moves them at once; a due date changed around the store is noticed.
TEST_F(PaymentsTest, AgingFollowsTheTermAndDueDatesChangedAroundTheStore) {
    const std::int64_t id =
        addDocument(addCustomer("Asha"), 100, "Invoice", "Unpaid", {2024, 1, 1, 9, 0, 0});
    query("UPDATE invoices SET due_date = NULL WHERE id = ?", {id}); // as an earlier build
    // Finds the invoice by its whole balance: nothing is paid in this test, so the band that holds
    // it shows a count of 1 and 10000 cents.
    const auto bandOf = [&] {
        const AgingSummary summary = store().agingSummary();
        for (int band = 0; band < agingBandCount; ++band)
            if (summary[band].count == 1 && summary[band].balance_cents == 10000)
                return AgingBand(band);
        return AgingBand::Current;
    };
    store().setPaymentTermDays(30); // due 2024-01-31, 34 days before 2024-03-05
    EXPECT_EQ(bandOf(), AgingBand::Late31To60);
    // Ninety days from 2024-01-01 is 2024-03-31, so the same invoice is no longer late, with
    // nothing written to its row.
    store().setPaymentTermDays(90);
    EXPECT_EQ(bandOf(), AgingBand::Current);
    // Written in SQL, not through setDueDate, so the store gets no call that would tell it to
    // refresh its kept figures.
    query("UPDATE invoices SET due_date = '2023-01-01' WHERE id = ?", {id});
    EXPECT_EQ(bandOf(), AgingBand::LateOver90);
    EXPECT_THAT(store().check_figures(), ::testing::IsEmpty());
}

// Outstanding figures: the balances of what is owed, with 0, 1 and many payments on each
// invoice, against a sum made here.
class OutstandingFigures : public PaymentsTest, public ::testing::WithParamInterface<int> {};

TEST_P(OutstandingFigures, AreTheSumOfBalances) {
    const int payments = GetParam();
    const std::int64_t customer = addCustomer("Asha");
    double expected = 0;
    for (int i = 0; i < 12; ++i) {
        const double total = 20 + i * 3.05;
        // Every third invoice is Partial from the start. With 0 payments it still owes its whole
        // total, so it counts like the Unpaid ones.
        const char* status = i % 3 == 0 ? "Partial" : "Unpaid";
        const std::int64_t id = addDocument(customer, total, "Invoice", status);
        for (int p = 0; p < payments; ++p)
            pay(id, 1.5);
        // With five payments the first invoice adds 20 - 7.50 = 12.50. The smallest total is 20,
        // so no payment exceeds a balance.
        expected += total - 1.5 * payments;
    }
    addDocument(customer, 70, "Invoice", "Paid");
    const std::int64_t cleared = addDocument(customer, 30, "Invoice", "Unpaid");
    // Paid in full through a payment, unlike the invoice above that was stored as Paid; neither
    // way may leave it among the 12.
    pay(cleared, 30);
    addDocument(customer, 5.25, "Quotation", "Unpaid"); // an offer, never money owed

    const OutstandingSummary outstanding = store().get_outstanding_summary();
    EXPECT_EQ(outstanding.count, 12);
    EXPECT_THAT(store().check_figures(), ::testing::IsEmpty());
    // The expected sum is rounded to cents because adding doubles one by one gathers small errors.
    EXPECT_DOUBLE_EQ(outstanding.total, roundToCents(expected));
}

INSTANTIATE_TEST_SUITE_P(Payments, OutstandingFigures, ::testing::Values(0, 1, 5),
                         [](const auto& info) {
                             return std::to_string(info.param) + "_per_invoice";
                         });

TEST_F(PaymentsTest, TheOldestOutstandingShowWhatTheyStillOwe) {
    const std::int64_t part =
        addDocument(addCustomer("Asha"), 100, "Invoice", "Unpaid", {2024, 1, 2, 9, 0, 0});
    pay(part, 40);
    addDocument(addCustomer("Baraka"), 50, "Invoice", "Unpaid", {2024, 1, 3, 9, 0, 0});
    const std::vector<OutstandingDocument> oldest = store().get_oldest_outstanding(10);
    ASSERT_EQ(oldest.size(), 2u);
    EXPECT_EQ(oldest[0].status, "Partial");
    // The total stays as invoiced and only the balance drops. Both are in currency units here, not
    // cents.
    EXPECT_EQ(oldest[0].total_amount, 100);
    EXPECT_EQ(oldest[0].balance, 60);
    EXPECT_EQ(oldest[1].balance, 50);
}

// Statements

TEST_F(PaymentsTest, AStatementRunsTheBalanceOverThePeriod) {
    const std::int64_t asha = addCustomer("Asha");
    const std::int64_t other = addCustomer("Baraka");
    const std::int64_t before = addDocument(asha, 100, "Invoice", "Unpaid", {2024, 1, 5});
    const std::int64_t legacy = addDocument(asha, 30, "Invoice", "Paid", {2024, 2, 2});
    const std::int64_t during = addDocument(asha, 250, "Invoice", "Unpaid", {2024, 2, 10});
    addDocument(asha, 999, "Quotation", "Unpaid", {2024, 2, 11});
    addDocument(other, 999, "Invoice", "Unpaid", {2024, 2, 11});
    const std::int64_t after = addDocument(asha, 70, "Invoice", "Unpaid", {2024, 3, 2});
    pay(before, 40, "2024-01-20");
    // Belongs to the January invoice but falls in February, so it is a line of the statement,
    // while the 40 paid in January only lowers the opening balance.
    pay(before, 10, "2024-02-15");
    pay(during, 50, "2024-02-28");
    pay(after, 5, "2024-03-03");
    (void)legacy;

    const CustomerStatement s = store().customerStatement(asha, "2024-02-01", "2024-02-29");
    EXPECT_EQ(s.customer_name, "Asha");
    // Everything before the first day of the period: 100 invoiced less 40 paid.
    EXPECT_EQ(s.opening_cents, 6000);
    std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t, std::int64_t>>
        lines;
    for (const StatementLine& l : s.lines)
        lines.emplace_back(l.date, l.description, l.charge_cents, l.credit_cents, l.balance_cents);
    // Each line carries the balance on from the opening 6000. The invoice marked Paid without a
    // payment gets a matching credit on its own date, so 6000 goes to 9000 and back. The
    // quotation, the other customer's invoice and everything in March are left out.
    EXPECT_THAT(lines,
                ElementsAre(std::tuple{"2024-02-02", "Invoice", 3000, 0, 9000},
                            std::tuple{"2024-02-02", "Paid (no payment recorded)", 0, 3000, 6000},
                            std::tuple{"2024-02-10", "Invoice", 25000, 0, 31000},
                            std::tuple{"2024-02-15", "Payment, M-Pesa QK12", 0, 1000, 30000},
                            std::tuple{"2024-02-28", "Payment, M-Pesa QK12", 0, 5000, 25000}));
    // 50 left on the January invoice and 200 on the February one. Only the first is overdue, as
    // the second falls due on 2024-03-11.
    EXPECT_EQ(s.owed_cents, 25000);
    EXPECT_EQ(s.overdue_cents, 5000) << "the January invoice fell due on 2024-02-04";
    EXPECT_THROW(store().customerStatement(asha, "2024-03-01", "2024-02-01"),
                 std::invalid_argument);
    // No customer has this id. It is refused rather than answered with an empty statement.
    EXPECT_THROW(store().customerStatement(other + 5, "2024-01-01", "2024-02-01"),
                 std::invalid_argument);
}

} // namespace
} // namespace corvanta
