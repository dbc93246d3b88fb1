#include "database/DatabaseManager.h"

#include "database/Transaction.h"

#include <cstdio>

namespace corvanta {

namespace {

std::string prefixFor(const std::string& doc_type) {
    if (doc_type == "Invoice")
        return "INV";
    if (doc_type == "Receipt")
        return "RCT";
    if (doc_type == "Quotation")
        return "QUO";
    if (doc_type == "Delivery Note")
        return "DN";
    if (doc_type == "Credit Note")
        return "CN";
    return "DOC";
}

std::string formatNumber(const std::string& prefix, const LocalDateTime& now, std::int64_t count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s-%04d%02d-%04lld", prefix.c_str(), now.year, now.month,
                  static_cast<long long>(count));
    return buf;
}

DocumentCandidate candidateFrom(const Row& r) {
    return {toInt(r.at(0)), toText(r.at(1)), toText(r.at(2)), toReal(r.at(3))};
}

LinkedDocument linkedFrom(const Row& r) {
    return {toInt(r.at(0)), toText(r.at(1)), toText(r.at(2)), toReal(r.at(3)), toText(r.at(4))};
}

ListedDocument listedFrom(const Row& r) {
    return {toInt(r.at(0)),  toText(r.at(1)), toText(r.at(2)), toText(r.at(3)),
            toText(r.at(4)), toReal(r.at(5)), toText(r.at(6))};
}

TypedDocument typedFrom(const Row& r) {
    return {toInt(r.at(0)),  toText(r.at(1)), toText(r.at(2)),
            toText(r.at(3)), toReal(r.at(4)), toText(r.at(5))};
}

RecentDocument recentFrom(const Row& r) {
    return {toText(r.at(0)), toText(r.at(1)), toText(r.at(2)), toText(r.at(3)), toReal(r.at(4))};
}

LineItem lineItemFrom(const Row& r) {
    return {toInt(r.at(0)),  toInt(r.at(1)),  toText(r.at(2)),
            toReal(r.at(3)), toReal(r.at(4)), toReal(r.at(5))};
}

} // namespace

bool DatabaseManager::documentNumberExists(const std::string& number) {
    return cursor()
        .execute("SELECT 1 FROM invoices WHERE invoice_number = ?", {number})
        .fetchone()
        .has_value();
}

// The count of stored documents of the type, plus one. After a deletion that number may
// already be taken; the next free count keeps the type's numbers unique instead of
// refusing every further document of the type for the rest of the month.
std::string DatabaseManager::nextDocumentNumber(const std::string& doc_type,
                                                const LocalDateTime& now) {
    auto row = cursor()
                   .execute("SELECT COUNT(*) FROM invoices WHERE document_type = ?", {doc_type})
                   .fetchone();
    std::int64_t count = toInt(row->at(0)) + 1;
    const auto prefix = prefixFor(doc_type);
    std::string number = formatNumber(prefix, now, count);
    while (documentNumberExists(number))
        number = formatNumber(prefix, now, ++count);
    return number;
}

std::string DatabaseManager::create_document(std::optional<std::int64_t> customer_id,
                                             const std::vector<LineRecord>& items, double tax_rate,
                                             double discount, const std::string& doc_type,
                                             const std::string& status,
                                             std::optional<std::int64_t> linked_doc_id,
                                             const std::optional<std::string>& linked_doc_type) {
    requireFiniteAmounts({tax_rate, discount});
    double subtotal = 0;
    for (const auto& item : items) {
        requireFiniteAmounts({item.qty, item.price, item.total});
        subtotal += item.total;
    }
    const double tax_amount = subtotal * (tax_rate / 100);
    const double total = subtotal + tax_amount - discount;
    // Finite parts can still add up to more than a double holds.
    requireFiniteAmounts({subtotal, tax_amount, total});

    // The write lock before the count: another program saving at the same moment then
    // waits for this document and counts it, instead of picking the same number.
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const LocalDateTime now = clock().now();
    std::string number = nextDocumentNumber(doc_type, now);

    cursor().execute("INSERT INTO invoices (invoice_number, document_type, customer_id, "
                     "date_created, status, subtotal, tax_rate, tax_amount, discount, "
                     "total_amount, linked_from_invoice_id, linked_from_type) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {number, doc_type, nullable(customer_id), isoDate(now), status, subtotal,
                      tax_rate, tax_amount, discount, total, nullable(linked_doc_id),
                      nullable(linked_doc_type)});
    const std::int64_t invoice_id = cursor().lastrowid();
    for (const auto& item : items)
        cursor().execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                         "unit_price, total_price) VALUES (?, ?, ?, ?, ?)",
                         {invoice_id, item.name, item.qty, item.price, item.total});
    record_change("Document issued", documentDescription(invoice_id));
    tx.commit();
    return number;
}

void DatabaseManager::set_document_link(std::int64_t doc_id,
                                        std::optional<std::int64_t> parent_doc_id,
                                        const std::string& link_type) {
    if (!parent_doc_id || *parent_doc_id == 0)
        return;
    Transaction tx(conn());
    cursor().execute(
        "UPDATE invoices SET linked_from_invoice_id = ?, linked_from_type = ? WHERE id = ?",
        {*parent_doc_id, link_type, doc_id});
    tx.commit();
}

std::vector<DocumentCandidate>
DatabaseManager::get_quotations_for_customer(std::int64_t customer_id, int limit) {
    return toRecords<DocumentCandidate>(
        cursor()
            .execute("SELECT id, invoice_number, date_created, total_amount FROM invoices "
                     "WHERE customer_id = ? AND document_type = 'Quotation' "
                     "ORDER BY date_created DESC LIMIT ?",
                     {customer_id, std::int64_t{limit}})
            .fetchall(),
        candidateFrom);
}

std::vector<DocumentCandidate>
DatabaseManager::get_unpaid_invoices_for_customer(std::int64_t customer_id, int limit) {
    return toRecords<DocumentCandidate>(
        cursor()
            .execute("SELECT id, invoice_number, date_created, total_amount FROM invoices "
                     "WHERE customer_id = ? AND document_type = 'Invoice' AND status != 'Paid' "
                     "ORDER BY date_created DESC LIMIT ?",
                     {customer_id, std::int64_t{limit}})
            .fetchall(),
        candidateFrom);
}

std::vector<LinkedDocument> DatabaseManager::get_linked_documents(std::int64_t document_id) {
    return toRecords<LinkedDocument>(
        cursor()
            .execute("SELECT id, invoice_number, document_type, total_amount, status FROM invoices "
                     "WHERE customer_id = (SELECT customer_id FROM invoices WHERE id = ?) "
                     "AND (linked_from_invoice_id = ? OR linked_from_invoice_id IS NULL) "
                     "ORDER BY date_created DESC",
                     {document_id, document_id})
            .fetchall(),
        linkedFrom);
}

std::vector<ListedDocument> DatabaseManager::get_all_invoices() {
    return toRecords<ListedDocument>(
        cursor()
            .execute("SELECT i.id, i.invoice_number, i.document_type, i.date_created, c.name, "
                     "i.total_amount, i.status FROM invoices i "
                     "JOIN customers c ON i.customer_id = c.id ORDER BY i.id DESC")
            .fetchall(),
        listedFrom);
}

std::vector<TypedDocument> DatabaseManager::get_documents_by_type(const std::string& doc_type,
                                                                  int limit) {
    return toRecords<TypedDocument>(
        cursor()
            .execute("SELECT i.id, i.invoice_number, i.date_created, c.name, i.total_amount, "
                     "i.status FROM invoices i JOIN customers c ON i.customer_id = c.id "
                     "WHERE i.document_type = ? ORDER BY i.id DESC LIMIT ?",
                     {doc_type, std::int64_t{limit}})
            .fetchall(),
        typedFrom);
}

void DatabaseManager::delete_invoice(std::int64_t invoice_id) {
    Transaction tx(conn());
    // described before it goes: the record keeps its number, total and customer
    const std::string description = documentDescription(invoice_id);
    cursor().execute("DELETE FROM invoice_items WHERE invoice_id = ?", {invoice_id});
    cursor().execute("DELETE FROM invoices WHERE id = ?", {invoice_id});
    if (cursor().rowcount() > 0)
        record_change("Document deleted", description);
    tx.commit();
}

void DatabaseManager::update_invoice_status(std::int64_t invoice_id,
                                            const std::string& new_status) {
    Transaction tx(conn());
    auto before =
        cursor()
            .execute("SELECT invoice_number, status FROM invoices WHERE id = ?", {invoice_id})
            .fetchone();
    cursor().execute("UPDATE invoices SET status = ? WHERE id = ?", {new_status, invoice_id});
    if (before)
        record_change("Status changed",
                      toText(before->at(0)) + ": " + toText(before->at(1)) + " → " + new_status);
    tx.commit();
}

std::vector<RecentDocument> DatabaseManager::get_recent_invoices(int limit) {
    return toRecords<RecentDocument>(
        cursor()
            .execute("SELECT i.invoice_number, i.date_created, c.name, i.status, i.total_amount "
                     "FROM invoices i JOIN customers c ON i.customer_id = c.id "
                     "ORDER BY i.id DESC LIMIT ?",
                     {std::int64_t{limit}})
            .fetchall(),
        recentFrom);
}

RawTable DatabaseManager::debug_get_all_invoices_raw() {
    RawTable table;
    table.rows = cursor().execute("SELECT * FROM invoices ORDER BY id DESC").fetchall();
    table.columns = cursor().description();
    return table;
}

std::vector<LineItem> DatabaseManager::debug_get_invoice_items(std::int64_t invoice_id) {
    return toRecords<LineItem>(
        cursor()
            .execute("SELECT id, invoice_id, product_name, quantity, unit_price, total_price "
                     "FROM invoice_items WHERE invoice_id = ? ORDER BY id",
                     {invoice_id})
            .fetchall(),
        lineItemFrom);
}

} // namespace corvanta
