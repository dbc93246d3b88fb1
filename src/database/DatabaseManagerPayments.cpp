// The payments ledger: payments against invoices, the balances and statuses they give, due
// dates and how late the owing invoices are, and a customer's statement.

#include "database/DatabaseManager.h"

#include "common/CalendarDate.h"
#include "common/Formatting.h"
#include "common/Money.h"
#include "database/InvoiceBalanceSql.h"
#include "database/Transaction.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace corvanta {

namespace {

// Amounts are whole cents, and the CHECK backs up paymentCents, which refuses zero before an
// insert is tried. A null receipt_id marks a payment made without a receipt. The two foreign keys
// differ: with enforcement on, deleting an invoice takes its payments along, while deleting a
// receipt that a payment still names is refused. That is why removeDocumentPayments clears both
// kinds of row.
constexpr const char* createPayments = R"(CREATE TABLE IF NOT EXISTS payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL,
    amount_cents INTEGER NOT NULL CHECK (amount_cents > 0),
    date TEXT NOT NULL,
    method TEXT NOT NULL,
    reference TEXT,
    receipt_id INTEGER,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE,
    FOREIGN KEY (receipt_id) REFERENCES invoices (id)
))";

// An invoice's payments are summed by walking its run in this index alone.
constexpr const char* createPaymentsIndex = "CREATE INDEX IF NOT EXISTS idx_payments_invoice "
                                            "ON payments (invoice_id, amount_cents)";
// Serves the lookups by receipt in invoicesPaidBy and removeDocumentPayments, which the index on
// invoice_id cannot answer.
constexpr const char* createReceiptIndex =
    "CREATE INDEX IF NOT EXISTS idx_payments_receipt ON payments (receipt_id)";
// The owing invoices alone, with every column the aging panel and its lists read, so that
// they cost what is owed rather than what was ever written. The planner does not pick a
// partial index on its own without statistics; the queries name it.
constexpr const char* createOwingIndex =
    "CREATE INDEX IF NOT EXISTS idx_invoices_owing ON invoices (date_created, total_amount, "
    "due_date, status, document_type, customer_id, invoice_number) "
    "WHERE document_type = 'Invoice' AND status IN ('Unpaid', 'Partial')";
// These terms have to go on matching the WHERE of idx_invoices_owing. SQLite fails a query that
// names a partial index its conditions do not imply, instead of falling back to a scan.
constexpr const char* owingCondition =
    " WHERE i.document_type = 'Invoice' AND i.status IN ('Unpaid', 'Partial')";

constexpr const char* paymentTermKey = "payment_term_days";
constexpr int defaultPaymentTerm = 30;
// Applied both when the term is saved and when it is read, so a larger value already in the
// settings falls back to the default.
constexpr int longestPaymentTerm = 3650;

// Both SQL fragments are placed in queries that alias invoices as `i`; a new query using them has
// to do the same. The paid sum is read as whole cents, the net total as a real amount.
constexpr const char* paidByInvoice = balance_sql::PAID_CENTS;
constexpr const char* netTotal = balance_sql::NET_TOTAL;

// The columns DocumentBalance is made from, in this order, for invoices aliased `i`.
const std::string balanceColumns =
    std::string("i.id, i.invoice_number, i.document_type, i.date_created, c.name, "
                "i.total_amount, i.status, i.due_date, ") +
    paidByInvoice + ", " + netTotal;

// Reads by position, so the column order has to stay that of the SELECT in invoicePayments.
Payment paymentFrom(const Row& r) {
    std::optional<std::int64_t> receipt;
    if (!isNull(r.at(6)))
        receipt = toInt(r.at(6));
    return {toInt(r.at(0)),  toInt(r.at(1)),  toInt(r.at(2)), toText(r.at(3)),
            toText(r.at(4)), toText(r.at(5)), receipt};
}

CalendarDate today() {
    const LocalDateTime now = clock().now();
    return CalendarDate::of(now.year, now.month, now.day);
}

// The stored due date, or the document's date plus the payment term for invoices written
// before due dates were kept; empty when neither reads as a date.
std::string dueDateOf(const Value& stored, const std::string& dateCreated, int term) {
    // Stored text that does not read as a date is treated like a missing one and falls through to
    // the derived date.
    if (!isNull(stored) && CalendarDate::parse(toText(stored)))
        return toText(stored);
    const std::optional<CalendarDate> created = CalendarDate::parse(dateCreated);
    // With a term of 30, an invoice made on 2024-01-31 falls due on 2024-03-01: the term counts
    // days, not months.
    return created ? created->plusDays(term).text() : std::string();
}

// The due date of a row of figure_owing, from its basis: a stated due date, or the day the
// invoices were made and the payment term after it.
std::string dueDateOfBasis(const std::string& basis, int term) {
    // "due 2024-05-01" gives 2024-05-01 as it stands. "made 2024-05-01" goes through dueDateOf
    // with no stored date, so the term is added on reading, and a changed term moves these due
    // dates without rewriting the rows.
    if (basis.starts_with("due "))
        return basis.substr(4);
    if (basis.starts_with("made "))
        return dueDateOf(Value(), basis.substr(5), term);
    // An unknown basis gives an empty date, which daysLate counts as not late.
    return {};
}

// Due on 2024-05-01 with a balance of 500 cents, an invoice is 10 days late on 2024-05-11 and 0 on
// the due day itself. A date that cannot be read, a settled balance and a due date still to come
// also give 0.
long daysLate(const std::string& dueDate, std::int64_t balanceCents, CalendarDate on) {
    const std::optional<CalendarDate> due = CalendarDate::parse(dueDate);
    if (!due || balanceCents <= 0)
        return 0;
    return std::max(0L, on.daysAfter(*due));
}

// The indexes follow balanceColumns, with the paid cents at 8 and the net total at 9. A column
// added in the middle of that list shifts the ones after it here.
DocumentBalance balanceFrom(const Row& r, int term, CalendarDate on) {
    DocumentBalance d;
    d.id = toInt(r.at(0));
    d.invoice_number = toText(r.at(1));
    d.document_type = toText(r.at(2));
    d.date_created = toText(r.at(3));
    d.customer_name = toText(r.at(4));
    d.total_amount = toReal(r.at(5));
    d.status = toText(r.at(6));
    // Other documents owe nothing, so their balance, due date and lateness keep the defaults of
    // DocumentBalance.
    if (d.document_type != "Invoice")
        return d;
    // The balance comes from the net total, not from total_amount, which is passed on as written.
    // The two can therefore differ by more than the payments.
    d.balance_cents = InvoiceBalance::of(toReal(r.at(9)), d.status, toInt(r.at(8))).balance_cents;
    d.due_date = dueDateOf(r.at(7), d.date_created, term);
    d.days_late = daysLate(d.due_date, d.balance_cents, on);
    return d;
}

void requireDate(const std::string& date, const char* what) {
    if (!CalendarDate::parse(date))
        throw std::invalid_argument(std::string(what) + " must be a date as YYYY-MM-DD");
}

// The match is exact, including upper and lower case, so the ledger holds just the spellings
// listed in paymentMethods.
void requireMethod(const std::string& method) {
    for (const char* known : paymentMethods)
        if (method == known)
            return;
    throw std::invalid_argument("Unknown payment method: " + method);
}

// The finite check comes before the conversion, since NaN or infinity has no value in cents. The
// second check is made on the cents and not on the amount, because a positive amount too small to
// make one cent would otherwise pass as a payment of nothing.
std::int64_t paymentCents(double amount) {
    requireFiniteAmounts({amount});
    if (amount < 0)
        throw std::invalid_argument("A payment cannot be negative");
    const std::int64_t cents = centsFrom(amount);
    if (cents <= 0)
        throw std::invalid_argument("A payment must be more than zero");
    return cents;
}

} // namespace

// As a std::invalid_argument, a refusal is also caught by handlers written for bad input; a caller
// that wants to tell them apart has to catch this type first.
PaymentRefused::PaymentRefused(const std::string& message)
    : std::invalid_argument(message) {}

// The order matters: idx_invoices_owing covers due_date, so the column has to exist before the
// index is made. The tables and the owing index are committed separately, so failing to build the
// index does not cost the file its payments table.
void DatabaseManager::upgradePayments() {
    addColumnsStep("due_date", {"ALTER TABLE invoices ADD COLUMN due_date TEXT"},
                   "✅ Added due date column");
    try {
        for (const char* sql : {createPayments, createPaymentsIndex, createReceiptIndex})
            cursor().execute(sql);
        conn().commit();
    } catch (const DatabaseError&) {
        // A file that cannot be written to still opens; it just has no payments to show.
    }
    try {
        cursor().execute(createOwingIndex);
        conn().commit();
        // Set after the commit, because naming an index that does not exist is an error in SQLite.
        // The leading space lets owingInvoices append it directly after the table alias.
        owingIndex_ = " INDEXED BY idx_invoices_owing";
    } catch (const DatabaseError&) {
        // Without it the owing invoices are found by reading every document.
        owingIndex_.clear();
    }
}

// Reads the setting on each call and falls back to 30 days when it is missing or unusable, so
// callers that handle many rows fetch it once before their loop.
int DatabaseManager::paymentTermDays() {
    const std::optional<std::string> stored = get_setting(paymentTermKey);
    int days = 0;
    if (!stored)
        return defaultPaymentTerm;
    const char* end = stored->data() + stored->size();
    const auto [ptr, ec] = std::from_chars(stored->data(), end, days);
    // The whole text has to be a number in range: "45" gives 45, while "45d" stops before the end,
    // "-5" is negative and "4000" is above the limit, so these give the default.
    if (ec != std::errc() || ptr != end || days < 0 || days > longestPaymentTerm)
        return defaultPaymentTerm;
    return days;
}

// Zero is allowed and makes an invoice due on the day it is made. The change also reaches existing
// invoices that have no readable due date of their own, since theirs is derived on reading; stated
// due dates stay.
void DatabaseManager::setPaymentTermDays(int days) {
    if (days < 0 || days > longestPaymentTerm)
        throw std::invalid_argument("The payment term must be 0 to " +
                                    std::to_string(longestPaymentTerm) + " days");
    save_setting(paymentTermKey, std::to_string(days));
}

// A given date is checked and kept as typed. Otherwise the term is counted from the document's
// creation time, not from the current day, so a backdated document gets a due date to match.
std::string DatabaseManager::dueDateFor(const std::optional<std::string>& given,
                                        const LocalDateTime& created) {
    if (given) {
        requireDate(*given, "The due date");
        return *given;
    }
    return CalendarDate::of(created.year, created.month, created.day)
        .plusDays(paymentTermDays())
        .text();
}

// figuresBefore has to run before the update and keepFigures after it, in one transaction, because
// agingSummary reads kept balances grouped by due date. An id that is unknown or belongs to
// another kind of document changes no row and raises no error.
void DatabaseManager::setDueDate(std::int64_t invoiceId, const std::string& dueDate) {
    requireDate(dueDate, "The due date");
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const FigureChange change = figuresBefore({invoiceId});
    cursor().execute("UPDATE invoices SET due_date = ? WHERE id = ? AND document_type = 'Invoice'",
                     {dueDate, invoiceId});
    keepFigures(change);
    tx.commit();
}

// Does not look at the document type, so it also answers for a receipt or a quotation;
// payableInvoice is the one that insists on an invoice. Empty means there is no such document.
std::optional<InvoiceBalance> DatabaseManager::findInvoiceBalance(std::int64_t invoiceId) {
    const std::optional<Row> row =
        cursor()
            .execute(std::string("SELECT ") + netTotal + ", i.status, " + paidByInvoice +
                         " FROM invoices i WHERE i.id = ?",
                     {invoiceId})
            .fetchone();
    if (!row)
        return std::nullopt;
    return InvoiceBalance::of(toReal(row->at(0)), toText(row->at(1)), toInt(row->at(2)));
}

InvoiceBalance DatabaseManager::invoiceBalance(std::int64_t invoiceId) {
    const std::optional<InvoiceBalance> balance = findInvoiceBalance(invoiceId);
    if (!balance)
        throw std::invalid_argument("Document " + std::to_string(invoiceId) + " not found");
    return *balance;
}

// The id breaks ties between payments of one day, so they come in the order they were entered.
// COALESCE turns the NULL that insertPayment stores for an empty reference back into empty text.
std::vector<Payment> DatabaseManager::invoicePayments(std::int64_t invoiceId) {
    return toRecords<Payment>(
        cursor()
            .execute("SELECT id, invoice_id, amount_cents, date, method, COALESCE(reference, ''), "
                     "receipt_id FROM payments WHERE invoice_id = ? ORDER BY date, id",
                     {invoiceId})
            .fetchall(),
        paymentFrom);
}

// Gathers what a payment decision needs in one read. Callers about to write should call it inside
// their transaction, so that the balance they test is the one they change.
DatabaseManager::PayableInvoice DatabaseManager::payableInvoice(std::int64_t invoiceId) {
    const std::optional<Row> row =
        cursor()
            .execute(std::string("SELECT i.invoice_number, i.document_type, ") + netTotal +
                         ", i.status, " + paidByInvoice + " FROM invoices i WHERE i.id = ?",
                     {invoiceId})
            .fetchone();
    if (!row)
        throw PaymentRefused("Document " + std::to_string(invoiceId) + " not found");
    if (toText(row->at(1)) != "Invoice")
        throw PaymentRefused("Payments are recorded against invoices only");
    PayableInvoice invoice;
    invoice.number = toText(row->at(0));
    invoice.status = toText(row->at(3));
    // Kept beside the balance because the two can disagree: an invoice marked "Paid" may have
    // fewer recorded payments than its balance counts as paid. settleStatus and
    // recordReceiptPayment depend on that difference.
    invoice.payments_cents = toInt(row->at(4));
    invoice.balance =
        InvoiceBalance::of(toReal(row->at(2)), invoice.status, invoice.payments_cents);
    return invoice;
}

// Does not return: it builds the message and throws. A balance below zero is shown as zero.
void DatabaseManager::refuseOverpayment(const PayableInvoice& invoice, std::int64_t cents) {
    const std::string currency = get_currency_symbol();
    throw PaymentRefused(
        "The payment of " + formatMoney(amountFromCents(cents), currency) +
        " is more than the balance of " +
        formatMoney(amountFromCents(std::max<std::int64_t>(invoice.balance.balance_cents, 0)),
                    currency) +
        " on " + invoice.number + ".");
}

// Makes no checks of its own and leaves the invoice's status alone. The caller has to have tested
// the amount, and to settle or set the status afterwards.
void DatabaseManager::insertPayment(std::int64_t invoiceId, std::int64_t cents,
                                    const std::string& date, const std::string& method,
                                    const std::string& reference,
                                    std::optional<std::int64_t> receiptId) {
    cursor().execute("INSERT INTO payments (invoice_id, amount_cents, date, method, reference, "
                     "receipt_id) VALUES (?, ?, ?, ?, ?, ?)",
                     {invoiceId, cents, date, method,
                      reference.empty() ? Value() : Value(reference), nullable(receiptId)});
}

// Has to run after the payment is inserted, since it reads the payments again to count the new
// one. With a total of 10000 cents, a "Paid" invoice with 4000 on record stays "Paid"; any other
// stored status is replaced by what statusForPayments makes of the two sums.
void DatabaseManager::settleStatus(std::int64_t invoiceId) {
    const PayableInvoice invoice = payableInvoice(invoiceId);
    // An invoice stored "Paid" before payments were recorded stays paid while the payments
    // recorded since do not exceed it.
    if (invoice.status == "Paid" && invoice.payments_cents <= invoice.balance.total_cents)
        return;
    cursor().execute(
        "UPDATE invoices SET status = ? WHERE id = ?",
        {statusForPayments(invoice.balance.total_cents, invoice.payments_cents), invoiceId});
}

Payment DatabaseManager::recordPayment(std::int64_t invoiceId, const PaymentEntry& entry) {
    // Input is checked before the transaction starts, so a mistyped entry does not take the write
    // lock.
    const std::int64_t cents = paymentCents(entry.amount);
    requireDate(entry.date, "The payment date");
    requireMethod(entry.method);

    // The lock is taken before the balance is read. With a later lock, two programs could both see
    // 5000 cents owing and both record 5000.
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const PayableInvoice invoice = payableInvoice(invoiceId);
    // Paying the exact balance is accepted: against 5000 cents, 5000 passes and 5001 is refused.
    if (cents > invoice.balance.balance_cents)
        refuseOverpayment(invoice, cents);
    const FigureChange change = figuresBefore({invoiceId});
    insertPayment(invoiceId, cents, entry.date, entry.method, entry.reference, std::nullopt);
    // Read straight after the insert, before the steps below can add rows of their own and move
    // the last row id.
    const std::int64_t id = cursor().lastrowid();
    settleStatus(invoiceId);
    keepFigures(change);
    // Written before the commit, so the ledger entry and its record in the change log are stored
    // together or not at all.
    record_change("Payment recorded",
                  invoice.number + ": " +
                      formatMoney(amountFromCents(cents), get_currency_symbol()) + ", " +
                      entry.method + (entry.reference.empty() ? "" : " " + entry.reference));
    tx.commit();
    return {id, invoiceId, cents, entry.date, entry.method, entry.reference, std::nullopt};
}

// Works out what a new status would do to the ledger without writing anything. With 4000 of 10000
// cents paid, "Paid" would record 6000, "Unpaid" would remove the 4000, and "Partial" would touch
// nothing. Anything but an existing invoice gives an empty change instead of an error.
StatusChange DatabaseManager::previewStatusChange(std::int64_t invoiceId,
                                                  const std::string& newStatus) {
    const std::optional<Row> type =
        cursor().execute("SELECT document_type FROM invoices WHERE id = ?", {invoiceId}).fetchone();
    StatusChange change;
    if (!type || toText(type->at(0)) != "Invoice")
        return change;
    const PayableInvoice invoice = payableInvoice(invoiceId);
    const std::int64_t total = invoice.balance.total_cents;
    const std::int64_t paid = invoice.payments_cents;
    // "Partial" can keep the payments only when they really are a part of the total. If 10000 of
    // 10000 is paid, choosing "Partial" removes them, as "Unpaid" does.
    const bool partlyPaid = paid > 0 && paid < total;
    if (newStatus == "Paid") {
        change.records_cents = std::max<std::int64_t>(invoice.balance.balance_cents, 0);
    } else if ((newStatus == "Unpaid" || (newStatus == "Partial" && !partlyPaid)) && paid > 0) {
        change.removes_count = static_cast<std::int64_t>(invoicePayments(invoiceId).size());
        change.removes_cents = paid;
    }
    return change;
}

// Takes its amounts from previewStatusChange, so what is done matches what was previewed as long
// as the ledger has not changed in between. It opens no transaction and does not update the kept
// figures; both are left to the caller.
void DatabaseManager::applyStatusChange(std::int64_t invoiceId, const std::string& newStatus) {
    const StatusChange change = previewStatusChange(invoiceId, newStatus);
    if (change.records_cents > 0)
        insertPayment(invoiceId, change.records_cents, today().text(), "Other", "", std::nullopt);
    // Recording and removing exclude each other, since the preview fills in one or the other.
    // Removal takes every payment of the invoice, including those linked to receipts.
    if (change.removes_count > 0)
        cursor().execute("DELETE FROM payments WHERE invoice_id = ?", {invoiceId});
    cursor().execute("UPDATE invoices SET status = ? WHERE id = ?", {newStatus, invoiceId});
}

// The receipt has to be stored before this is called, as create_receipt_for_invoice does, because
// its id, total and date are read back by number. The payment then either goes in as a new row or
// is matched to one already recorded.
void DatabaseManager::recordReceiptPayment(std::int64_t invoiceId,
                                           const std::string& receiptNumber) {
    const std::optional<Row> receipt =
        cursor()
            .execute("SELECT id, total_amount, date_created FROM invoices "
                     "WHERE invoice_number = ?",
                     {receiptNumber})
            .fetchone();
    const std::int64_t receiptId = toInt(receipt->at(0));
    const std::int64_t cents = centsFrom(toReal(receipt->at(1)));
    // A receipt for nothing leaves the ledger alone; the table would refuse a row of zero cents.
    if (cents <= 0)
        return;
    const PayableInvoice invoice = payableInvoice(invoiceId);
    // An invoice stored "Paid" before payments were recorded may still be given its
    // receipt: the part not yet on record counts as owed to the receipt.
    const std::int64_t unrecorded =
        invoice.status == "Paid"
            ? std::max<std::int64_t>(invoice.balance.total_cents - invoice.payments_cents, 0)
            : 0;
    // A "Paid" invoice of 10000 cents with 4000 on record has 6000 unrecorded, so a receipt for
    // 6000 fits and is entered under the receipt's own date. settleStatus then leaves the invoice
    // "Paid", as its payments do not exceed the total.
    if (cents <= invoice.balance.balance_cents + unrecorded) {
        insertPayment(invoiceId, cents, toText(receipt->at(2)), "Other", "Receipt " + receiptNumber,
                      receiptId);
        settleStatus(invoiceId);
        return;
    }
    // A payment recorded without a receipt (say, by marking the invoice paid) is the one
    // a receipt for the same amount documents.
    const std::optional<Row> unlinked =
        cursor()
            .execute("SELECT id FROM payments WHERE invoice_id = ? AND receipt_id IS NULL "
                     "AND amount_cents = ? ORDER BY id DESC LIMIT 1",
                     {invoiceId, cents})
            .fetchone();
    // With no payment of the same amount to attach to, the receipt would count money twice. The
    // throw leaves the caller's transaction uncommitted.
    if (!unlinked)
        refuseOverpayment(invoice, cents);
    // Linking changes neither the amount paid nor the balance, so the status is not settled again.
    cursor().execute("UPDATE payments SET receipt_id = ? WHERE id = ?",
                     {receiptId, toInt(unlinked->at(0))});
}

// DISTINCT names an invoice once even if several of its payments carry this receipt. The document
// itself is left out, because its own status no longer matters once it is being removed.
std::vector<std::int64_t> DatabaseManager::invoicesPaidBy(std::int64_t receiptId) {
    std::vector<std::int64_t> invoices;
    for (const Row& row : cursor()
                              .execute("SELECT DISTINCT invoice_id FROM payments "
                                       "WHERE receipt_id = ? AND invoice_id != ?",
                                       {receiptId, receiptId})
                              .fetchall())
        invoices.push_back(toInt(row.at(0)));
    return invoices;
}

void DatabaseManager::removeDocumentPayments(std::int64_t documentId) {
    // A deleted receipt no longer vouches for its payment: the invoice owes it again.
    const std::vector<std::int64_t> paid = invoicesPaidBy(documentId);
    // The affected invoices were listed above because this deletion erases the rows that name
    // them. It covers the document in both roles, as the invoice paid and as the receipt paying.
    cursor().execute("DELETE FROM payments WHERE invoice_id = ? OR receipt_id = ?",
                     {documentId, documentId});
    for (const std::int64_t invoiceId : paid) {
        // The status is worked out directly, not through settleStatus, which would leave a "Paid"
        // invoice as it is. If a receipt for the full 10000 cents goes, 0 remains paid, and the
        // invoice has to stop being "Paid".
        const PayableInvoice invoice = payableInvoice(invoiceId);
        cursor().execute(
            "UPDATE invoices SET status = ? WHERE id = ?",
            {statusForPayments(invoice.balance.total_cents, invoice.payments_cents), invoiceId});
    }
}

// The term and the day are read once, so all rows are judged by the same ones. The inner join
// leaves out a document whose customer row is missing, whereas owingInvoices keeps it.
std::vector<DocumentBalance> DatabaseManager::latestBalances(int limit) {
    const int term = paymentTermDays();
    const CalendarDate on = today();
    const std::vector<Row> rows =
        cursor()
            .execute("SELECT " + balanceColumns +
                         " FROM invoices i JOIN customers c ON i.customer_id = c.id "
                         "ORDER BY i.id DESC LIMIT ?",
                     {std::int64_t{limit}})
            .fetchall();
    std::vector<DocumentBalance> documents;
    documents.reserve(rows.size());
    for (const Row& row : rows)
        documents.push_back(balanceFrom(row, term, on));
    return documents;
}

std::optional<DocumentBalance> DatabaseManager::documentBalance(std::int64_t document_id) {
    const std::optional<Row> row =
        cursor()
            .execute("SELECT " + balanceColumns +
                         " FROM invoices i JOIN customers c ON i.customer_id = c.id "
                         "WHERE i.id = ?",
                     {document_id})
            .fetchone();
    if (!row)
        return std::nullopt;
    return balanceFrom(*row, paymentTermDays(), today());
}

std::vector<DocumentBalance> DatabaseManager::owingInvoices() {
    const int term = paymentTermDays();
    const CalendarDate on = today();
    // Only "Unpaid" and "Partial" invoices owe anything: a payment that clears the balance
    // makes the invoice "Paid".
    const std::vector<Row> rows =
        cursor()
            .execute("SELECT " + balanceColumns + " FROM invoices i" + owingIndex_ +
                     " LEFT JOIN customers c ON i.customer_id = c.id" + owingCondition +
                     " ORDER BY i.date_created, i.id")
            .fetchall();
    std::vector<DocumentBalance> owing;
    for (const Row& row : rows) {
        DocumentBalance d = balanceFrom(row, term, on);
        // The status alone does not prove a debt: the balance is worked out afresh from the net
        // total, and rows at zero or below are dropped.
        if (d.balance_cents > 0)
            owing.push_back(std::move(d));
    }
    return owing;
}

AgingSummary DatabaseManager::agingSummary() {
    // Has to come first, since the loop below trusts figure_owing and does not go back to the
    // invoices.
    ensureFigures();
    const int term = paymentTermDays();
    const CalendarDate on = today();
    // The kept balances by the day each falls due: one row a day, however many invoices.
    AgingSummary summary{};
    for (const Row& row :
         cursor().execute("SELECT basis, invoices, balance_cents FROM figure_owing").fetchall()) {
        const std::int64_t balance = toInt(row.at(2));
        const long late = daysLate(dueDateOfBasis(toText(row.at(0)), term), balance, on);
        // The band's enum value is the index, so AgingSummary needs a slot for each AgingBand. A
        // row "due 2024-05-01" with 3 invoices and 45000 cents, read on 2024-05-11, adds 3 and
        // 45000 to the band for 10 days late.
        AgingTotal& band = summary[static_cast<std::size_t>(agingBandFor(late))];
        band.count += toInt(row.at(1));
        band.balance_cents += balance;
    }
    return summary;
}

// Sorts invoices with the same agingBandFor as agingSummary, so a changed band limit reaches the
// totals and the lists together. Unlike the summary, it reads the invoices themselves.
std::vector<DocumentBalance> DatabaseManager::agedInvoices(AgingBand band) {
    std::vector<DocumentBalance> owing = owingInvoices();
    std::erase_if(owing,
                  [band](const DocumentBalance& d) { return agingBandFor(d.days_late) != band; });
    return owing;
}

// An invoice's credit notes: date, number, total and reason, oldest first.
std::vector<Row> DatabaseManager::creditNotesOf(std::int64_t invoiceId) {
    // The left join keeps a credit note that has no reason on record. customerStatement reads
    // these columns by position.
    return cursor()
        .execute("SELECT k.date_created, k.invoice_number, k.total_amount, r.reason "
                 "FROM invoices k LEFT JOIN credit_notes r ON r.document_id = k.id "
                 "WHERE k.linked_from_invoice_id = ? AND k.document_type = 'Credit Note' "
                 "ORDER BY k.date_created, k.id",
                 {invoiceId})
        .fetchall();
}

// Collects charges and credits for each invoice, sorts them together by date, then runs one
// balance through them. Lines before the first day are folded into the opening balance.
CustomerStatement DatabaseManager::customerStatement(std::int64_t customerId,
                                                     const std::string& from,
                                                     const std::string& to) {
    requireDate(from, "The statement's first day");
    requireDate(to, "The statement's last day");
    // Dates written year first compare correctly as text, which this check, the query and the
    // loops below rely on.
    if (to < from)
        throw std::invalid_argument("The statement's period ends before it begins");
    const int term = paymentTermDays();
    const CalendarDate end = *CalendarDate::parse(to);

    // One read of the customer, its invoices, their payments and credit notes.
    Transaction read(conn());
    const std::optional<Row> customer =
        cursor()
            .execute("SELECT name, address, phone, email FROM customers WHERE id = ?", {customerId})
            .fetchone();
    if (!customer)
        throw std::invalid_argument("Customer " + std::to_string(customerId) + " not found");
    CustomerStatement statement;
    statement.customer_name = toText(customer->at(0));
    statement.customer_address = toText(customer->at(1));
    statement.customer_phone = toText(customer->at(2));
    statement.customer_email = toText(customer->at(3));
    statement.from = from;
    statement.to = to;

    // There is no lower date limit, because invoices from before the period are needed for the
    // opening balance.
    const std::vector<Row> invoices =
        cursor()
            .execute("SELECT id, invoice_number, date_created, total_amount, status, due_date "
                     "FROM invoices WHERE customer_id = ? AND document_type = 'Invoice' "
                     "AND date_created <= ? ORDER BY date_created, id",
                     {customerId, to})
            .fetchall();
    std::vector<StatementLine> entries;
    for (const Row& invoice : invoices) {
        const std::int64_t id = toInt(invoice.at(0));
        const std::string number = toText(invoice.at(1));
        const std::string date = toText(invoice.at(2));
        const std::int64_t total = storedCentsFrom(toReal(invoice.at(3)));
        const std::string status = toText(invoice.at(4));
        entries.push_back({StatementLine::Kind::Invoice, date, number, "Invoice", total, 0, 0});

        // Two sums are kept: everything paid, and what was paid by the last day. For a period
        // ending 2024-03-31, payments of 3000 on 2024-03-10 and 2000 on 2024-04-05 give 5000 and
        // 3000. The first finds the unrecorded part, and the second gives what was owed at the
        // end.
        std::int64_t allPaid = 0;
        std::int64_t paidByEnd = 0;
        for (const Payment& p : invoicePayments(id)) {
            allPaid += p.amount_cents;
            if (p.date > to)
                continue;
            paidByEnd += p.amount_cents;
            entries.push_back(
                {StatementLine::Kind::Payment, p.date, number,
                 "Payment, " + p.method + (p.reference.empty() ? "" : " " + p.reference), 0,
                 p.amount_cents, 0});
        }
        double credited = 0;
        std::int64_t creditedByEnd = 0;
        for (const Row& note : creditNotesOf(id)) {
            // Counted before the date test, since later notes also reduce what an invoice marked
            // "Paid" was really paid.
            credited += toReal(note.at(2));
            if (toText(note.at(0)) > to)
                continue;
            const std::int64_t cents = storedCentsFrom(toReal(note.at(2)));
            creditedByEnd += cents;
            const std::string reason = toText(note.at(3));
            entries.push_back(
                {StatementLine::Kind::CreditNote, toText(note.at(0)), number,
                 "Credit note " + toText(note.at(1)) + (reason.empty() ? "" : ", " + reason), 0,
                 cents, 0});
        }
        // Paid before payments were recorded: the whole of it, less its credit notes, on the
        // invoice's own date.
        const std::int64_t unrecorded =
            InvoiceBalance::of(toReal(invoice.at(3)) - credited, status, allPaid).paid_cents -
            allPaid;
        // For a "Paid" invoice of 10000 cents with a credit note of 2000 and payments of 3000,
        // 5000 is unrecorded. Without this line the statement would show that amount as still
        // owed.
        if (unrecorded > 0) {
            paidByEnd += unrecorded;
            entries.push_back({StatementLine::Kind::Payment, date, number,
                               "Paid (no payment recorded)", 0, unrecorded, 0});
        }
        // Starts from the full total because the credit notes are taken off here and have lines of
        // their own; a net total would deduct them twice.
        const std::int64_t owing = total - creditedByEnd - paidByEnd;
        const std::string due = dueDateOf(invoice.at(5), date, term);
        // Lateness is measured on the statement's last day, not the current one, so a statement
        // for a past period shows what was overdue then.
        if (owing > 0 && daysLate(due, owing, end) > 0)
            statement.overdue_cents += owing;
    }
    read.commit();

    // Invoices before the payments of the same day; otherwise in the order they were made.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StatementLine& a, const StatementLine& b) {
                         if (a.date != b.date)
                             return a.date < b.date;
                         // Relies on the order in which StatementLine::Kind declares its values.
                         // The stable sort keeps entries of equal date and kind in the order they
                         // were added.
                         return a.kind < b.kind;
                     });
    std::int64_t balance = 0;
    for (StatementLine& line : entries) {
        balance += line.charge_cents - line.credit_cents;
        line.balance_cents = balance;
        if (line.date < from) {
            // Each earlier line overwrites the opening balance, so the last one before the period
            // stands. An invoice of 10000 and a payment of 4000, both before the first day, open
            // the statement at 6000, and a first charge of 2000 then shows 8000.
            statement.opening_cents = balance;
            continue;
        }
        statement.lines.push_back(line);
    }
    // The running balance includes the opening amount, so this is the whole debt on the last day
    // and not just the movement within the period.
    statement.owed_cents = balance;
    return statement;
}

} // namespace corvanta
