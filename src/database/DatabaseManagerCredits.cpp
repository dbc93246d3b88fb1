// Credit notes, an invoice's balance, and the protection of issued invoices.

#include "database/DatabaseManager.h"

#include "common/Formatting.h"
#include "common/Money.h"
#include "database/DatabaseError.h"
#include "database/PaymentRecords.h"
#include "database/Transaction.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvanta {

namespace {

constexpr const char* protectionKey = "protect_issued_invoices";
// Half a cent: amounts are stored as reals, and a credit of exactly what remains must pass.
constexpr double centTolerance = 0.005;

// True inside a trigger while the setting is on.
constexpr const char* protectionOn =
    "EXISTS (SELECT 1 FROM settings WHERE key = 'protect_issued_invoices' AND value = '1')";
constexpr const char* issuedTypes = "('Invoice', 'Receipt', 'Credit Note')";

std::string refusal(const char* what) {
    return std::string("SELECT RAISE(ABORT, '") + what +
           " while \"Protect issued invoices\" is on; issue a credit note instead');";
}

// The engine refuses these for an issued document whoever asks: this program, or another
// tool on the file. Adding lines to an issued document is refused too, except to the newest
// document, which is where a document being stored puts its lines.
std::vector<std::string> protectionTriggers() {
    const std::string on = protectionOn;
    const std::string types = issuedTypes;
    const std::string ofItem = "(SELECT document_type FROM invoices WHERE id = OLD.invoice_id) IN ";
    return {
        "CREATE TRIGGER IF NOT EXISTS issued_invoice_no_DELETE BEFORE DELETE ON invoices "
        "WHEN OLD.document_type IN " +
            types + " AND " + on + " BEGIN " + refusal("An issued invoice cannot be deleted") +
            " END",
        "CREATE TRIGGER IF NOT EXISTS issued_invoice_no_UPDATE BEFORE UPDATE OF invoice_number, "
        "document_type, customer_id, date_created, subtotal, tax_rate, tax_amount, discount, "
        "total_amount ON invoices WHEN OLD.document_type IN " +
            types + " AND " + on + " BEGIN " + refusal("An issued invoice cannot be changed") +
            " END",
        "CREATE TRIGGER IF NOT EXISTS issued_invoice_items_no_UPDATE BEFORE UPDATE ON "
        "invoice_items WHEN " +
            ofItem + types + " AND " + on + " BEGIN " +
            refusal("The lines of an issued invoice cannot be changed") + " END",
        "CREATE TRIGGER IF NOT EXISTS issued_invoice_items_no_DELETE BEFORE DELETE ON "
        "invoice_items WHEN " +
            ofItem + types + " AND " + on + " BEGIN " +
            refusal("An issued invoice cannot be deleted or changed") + " END",
        "CREATE TRIGGER IF NOT EXISTS issued_invoice_items_no_INSERT BEFORE INSERT ON "
        "invoice_items WHEN NEW.invoice_id <> (SELECT MAX(id) FROM invoices) AND "
        "(SELECT document_type FROM invoices WHERE id = NEW.invoice_id) IN " +
            types + " AND " + on + " BEGIN " +
            refusal("Lines cannot be added to an issued invoice") + " END",
    };
}

struct InvoiceFacts {
    std::string number;
    std::string date;
    std::optional<std::int64_t> customer;
    double subtotal = 0;
    double tax_rate = 0;
    double discount = 0;
    double total = 0;
};

void refuse(const std::string& why) {
    throw std::invalid_argument(why);
}

} // namespace

bool DatabaseManager::isIssuedType(const std::string& doc_type) {
    return doc_type == "Invoice" || doc_type == "Receipt" || doc_type == "Credit Note";
}

void DatabaseManager::upgradeForCreditNotes() {
    try {
        // A table of its own rather than a column: the documents table keeps the columns
        // every earlier build and tool knows. Ids are never reused, so a reason left behind
        // by a deleted credit note never reaches another document.
        cursor().execute("CREATE TABLE IF NOT EXISTS credit_notes ("
                         "document_id INTEGER PRIMARY KEY, reason TEXT NOT NULL, "
                         "FOREIGN KEY (document_id) REFERENCES invoices (id) ON DELETE CASCADE)");
        for (const auto& sql : protectionTriggers())
            cursor().execute(sql);
        conn().commit();
    } catch (const DatabaseError&) {
        // read-only: nothing can be changed there, so nothing needs guarding either
    }
}

// The one place an invoice's credit sum is formed: its balance reads it from here, and the
// figures' rule (DatabaseManagerSummaries.cpp) forms the same sum for many invoices at once.
double DatabaseManager::credited_total(std::int64_t invoice_id) {
    return toReal(cursor()
                      .execute("SELECT COALESCE(SUM(total_amount), 0) FROM invoices "
                               "WHERE document_type = 'Credit Note' AND linked_from_invoice_id = ?",
                               {invoice_id})
                      .fetchone()
                      ->at(0));
}

// What the invoice still asks for: its total less its credit notes, less its payments as
// the ledger counts them.
double DatabaseManager::invoice_balance(std::int64_t invoice_id) {
    const std::optional<InvoiceBalance> balance = findInvoiceBalance(invoice_id);
    return balance ? amountFromCents(balance->balance_cents) : 0;
}

double DatabaseManager::uncreditedTotal(std::int64_t invoice_id) {
    const auto row =
        cursor().execute("SELECT total_amount FROM invoices WHERE id = ?", {invoice_id}).fetchone();
    return row ? toReal(row->at(0)) - credited_total(invoice_id) : 0;
}

std::vector<CreditableLine> DatabaseManager::get_creditable_lines(std::int64_t invoice_id) {
    // Lines match by name and unit price: a credit note copies both from its invoice.
    const auto rows =
        cursor()
            .execute("SELECT it.product_name, it.quantity - COALESCE((SELECT SUM(c.quantity) "
                     "FROM invoice_items c JOIN invoices n ON n.id = c.invoice_id "
                     "WHERE n.document_type = 'Credit Note' AND n.linked_from_invoice_id = "
                     "it.invoice_id AND c.product_name = it.product_name "
                     "AND c.unit_price = it.unit_price), 0), it.unit_price "
                     "FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id "
                     "WHERE i.id = ? AND i.document_type = 'Invoice' ORDER BY it.id",
                     {invoice_id})
            .fetchall();
    std::vector<CreditableLine> lines;
    for (const auto& row : rows) {
        CreditableLine line{toText(row.at(0)), toReal(row.at(1)), toReal(row.at(2))};
        if (line.remaining_qty > 1e-9)
            lines.push_back(line);
    }
    return lines;
}

std::vector<CreditableInvoice>
DatabaseManager::get_creditable_invoices_for_customer(std::int64_t customer_id, int limit) {
    const auto rows = cursor()
                          .execute("SELECT id, invoice_number, date_created FROM invoices "
                                   "WHERE customer_id = ? AND document_type = 'Invoice' "
                                   "AND status != 'Credited' ORDER BY date_created DESC, id DESC",
                                   {customer_id})
                          .fetchall();
    std::vector<CreditableInvoice> invoices;
    for (const auto& row : rows) {
        if (static_cast<int>(invoices.size()) >= limit)
            break;
        const std::int64_t id = toInt(row.at(0));
        const double balance = uncreditedTotal(id);
        if (balance > centTolerance)
            invoices.push_back({id, toText(row.at(1)), toText(row.at(2)), balance});
    }
    return invoices;
}

std::string DatabaseManager::create_credit_note(std::int64_t invoice_id,
                                                const std::vector<LineRecord>& items,
                                                const std::string& reason) {
    if (std::all_of(reason.begin(), reason.end(), [](unsigned char c) { return std::isspace(c); }))
        refuse("A credit note needs a reason");
    if (items.empty())
        refuse("A credit note needs at least one line");
    double subtotal = 0;
    for (const auto& item : items) {
        requireFiniteAmounts({item.qty, item.price, item.total});
        if (item.qty <= 0 || item.total < 0)
            refuse("A credit note's quantities must be more than 0");
        // what the line credits is what its quantity of the invoice's line is worth
        if (std::fabs(item.total - item.qty * item.price) > centTolerance)
            refuse("\"" + item.name + "\" is credited for other than its quantity times its price");
        subtotal += item.total;
    }
    requireFiniteAmounts({subtotal});

    // The write lock first: two credit notes for one invoice saved at once cannot both
    // take what remains of it.
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const auto row = cursor()
                         .execute("SELECT invoice_number, date_created, customer_id, subtotal, "
                                  "tax_rate, discount, total_amount FROM invoices "
                                  "WHERE id = ? AND document_type = 'Invoice'",
                                  {invoice_id})
                         .fetchone();
    if (!row)
        refuse("A credit note is made only from a stored invoice");
    InvoiceFacts invoice{toText(row->at(0)),
                         toText(row->at(1)),
                         isNull(row->at(2)) ? std::nullopt : std::optional(toInt(row->at(2))),
                         toReal(row->at(3)),
                         toReal(row->at(4)),
                         toReal(row->at(5)),
                         toReal(row->at(6))};

    const auto remaining = get_creditable_lines(invoice_id);
    for (const auto& item : items) {
        double left = 0;
        for (const auto& line : remaining)
            if (line.product_name == item.name && line.unit_price == item.price)
                left += line.remaining_qty;
        double asked = 0;
        for (const auto& other : items)
            if (other.name == item.name && other.price == item.price)
                asked += other.qty;
        if (asked > left + 1e-9)
            refuse("\"" + item.name + "\" is credited for more than remains of it on the invoice");
    }

    // The invoice's discount in proportion, so that crediting every line gives its total.
    const double discount =
        invoice.subtotal != 0 ? invoice.discount * (subtotal / invoice.subtotal) : 0;
    const double tax_amount = subtotal * (invoice.tax_rate / 100);
    const double total = subtotal + tax_amount - discount;
    const double balance = invoice.total - credited_total(invoice_id);
    if (total > balance + centTolerance)
        refuse("The credit of " + formatTwoDecimals(total) + " exceeds the invoice's balance of " +
               formatTwoDecimals(balance));

    const LocalDateTime now = clock().now();
    std::string number = nextDocumentNumber("Credit Note", now);
    const FigureChange change = figuresBefore({invoice_id});
    cursor().execute("INSERT INTO invoices (invoice_number, document_type, customer_id, "
                     "date_created, status, subtotal, tax_rate, tax_amount, discount, "
                     "total_amount, linked_from_invoice_id, linked_from_type) "
                     "VALUES (?, 'Credit Note', ?, ?, 'Issued', ?, ?, ?, ?, ?, ?, 'INVOICE')",
                     {number, nullable(invoice.customer), isoDate(now), subtotal, invoice.tax_rate,
                      tax_amount, discount, total, invoice_id});
    const std::int64_t note_id = cursor().lastrowid();
    cursor().execute("INSERT INTO credit_notes (document_id, reason) VALUES (?, ?)",
                     {note_id, reason});
    for (const auto& item : items)
        cursor().execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                         "unit_price, total_price) VALUES (?, ?, ?, ?, ?)",
                         {note_id, item.name, item.qty, item.price, item.total});
    const bool fully = balance - total <= centTolerance;
    if (fully)
        cursor().execute("UPDATE invoices SET status = 'Credited' WHERE id = ?", {invoice_id});
    keepFigures(change);
    record_change("Credit note issued", documentDescription(note_id) + " · for " + invoice.number +
                                            (fully ? " (now Credited)" : "") + " · " + reason);
    tx.commit();
    return number;
}

std::optional<Row> DatabaseManager::creditHeading(std::int64_t document_id) {
    return cursor()
        .execute("SELECT p.invoice_number, p.date_created, r.reason FROM invoices n "
                 "JOIN invoices p ON p.id = n.linked_from_invoice_id "
                 "LEFT JOIN credit_notes r ON r.document_id = n.id "
                 "WHERE n.id = ? AND n.document_type = 'Credit Note'",
                 {document_id})
        .fetchone();
}

std::optional<std::int64_t> DatabaseManager::invoice_to_credit(std::int64_t document_id) {
    const auto row = cursor()
                         .execute("SELECT p.id FROM invoices d JOIN invoices p ON p.id = "
                                  "CASE WHEN d.document_type = 'Receipt' "
                                  "THEN d.linked_from_invoice_id ELSE d.id END "
                                  "WHERE d.id = ? AND p.document_type = 'Invoice'",
                                  {document_id})
                         .fetchone();
    if (!row)
        return std::nullopt;
    return toInt(row->at(0));
}

std::optional<std::int64_t> DatabaseManager::get_document_customer_id(std::int64_t document_id) {
    const auto row =
        cursor().execute("SELECT customer_id FROM invoices WHERE id = ?", {document_id}).fetchone();
    if (!row || isNull(row->at(0)))
        return std::nullopt;
    return toInt(row->at(0));
}

bool DatabaseManager::protects_issued_invoices() {
    return get_setting(protectionKey).value_or("0") == "1";
}

void DatabaseManager::set_protects_issued_invoices(bool on) {
    save_setting(protectionKey, on ? "1" : "0");
}

// The confirmed reset deletes issued documents as well: protection guards single documents
// against quiet removal, not the whole store against its owner's recorded reset. It is
// stepped past inside the reset's own transaction and is on again before that commits.
void DatabaseManager::runPastProtection(const std::vector<std::string>& statements) {
    const auto before = get_setting(protectionKey);
    if (before)
        cursor().execute("UPDATE settings SET value = '0' WHERE key = ?", {protectionKey});
    for (const auto& sql : statements)
        cursor().execute(sql);
    if (before)
        cursor().execute("UPDATE settings SET value = ? WHERE key = ?", {*before, protectionKey});
}

} // namespace corvanta
