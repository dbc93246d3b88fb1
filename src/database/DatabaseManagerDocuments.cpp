/*
 * Issues, links, deletes and lists the documents of the invoices table, where quotations and
 * invoices lie side by side and document_type tells them apart. The methods that write keep one
 * order: take the immediate write lock, pass the ids whose figures may move to figuresBefore,
 * change the rows, hand the result to keepFigures, then commit. figuresBefore has to see the rows
 * as they were, so it cannot move below the change. The reading methods run one query each, and
 * most turn its rows into records by column position.
 */
#include "database/DatabaseManager.h"

#include "database/DocumentTotals.h"
#include "database/Transaction.h"

namespace corvanta {

namespace {

// Columns are taken by position: id, number, date, total. The quotation and unpaid invoice queries
// share this mapper, so a column moved in one SELECT has to move in the other and here.
DocumentCandidate candidateFrom(const Row& r) {
    return {toInt(r.at(0)), toText(r.at(1)), toText(r.at(2)), toReal(r.at(3))};
}

// Expects id, number, type, total, status, in the order get_linked_documents selects them.
LinkedDocument linkedFrom(const Row& r) {
    return {toInt(r.at(0)), toText(r.at(1)), toText(r.at(2)), toReal(r.at(3)), toText(r.at(4))};
}

// The fourth column is the customer's name from the joined table, not a field of the document row.
TypedDocument typedFrom(const Row& r) {
    return {toInt(r.at(0)),  toText(r.at(1)), toText(r.at(2)),
            toText(r.at(3)), toReal(r.at(4)), toText(r.at(5))};
}

// Carries no id: the first column is already the document number, so positions are one lower than
// in the other mappers.
RecentDocument recentFrom(const Row& r) {
    return {toText(r.at(0)), toText(r.at(1)), toText(r.at(2)), toText(r.at(3)), toReal(r.at(4))};
}

// The second column is the id of the owning document; quantity, unit price and line total follow
// the product name.
LineItem lineItemFrom(const Row& r) {
    return {toInt(r.at(0)),  toInt(r.at(1)),  toText(r.at(2)),
            toReal(r.at(3)), toReal(r.at(4)), toReal(r.at(5))};
}

} // namespace

// Tests for a row rather than reading a value, so the constant 1 is enough. The number is looked
// up across every document type, not just invoices.
bool DatabaseManager::documentNumberExists(const std::string& number) {
    return cursor()
        .execute("SELECT 1 FROM invoices WHERE invoice_number = ?", {number})
        .fetchone()
        .has_value();
}

// Stores a document with its items and returns the number it was given. Line totals are stored as
// passed in, while subtotal, tax and total come from documentTotals. Amounts are checked before
// the transaction starts, so bad input never takes the write lock.
std::string DatabaseManager::create_document(std::optional<std::int64_t> customer_id,
                                             const std::vector<LineRecord>& items, double tax_rate,
                                             double discount, const std::string& doc_type,
                                             const std::string& status,
                                             std::optional<std::int64_t> linked_doc_id,
                                             const std::optional<std::string>& linked_doc_type,
                                             const std::optional<std::string>& due_date) {
    requireFiniteAmounts({tax_rate, discount});
    for (const auto& item : items)
        requireFiniteAmounts({item.qty, item.price, item.total});
    const auto [subtotal, tax_amount, total] = documentTotals(items, tax_rate, discount);
    // Finite parts can still add up to more than a double holds.
    requireFiniteAmounts({subtotal, tax_amount, total});

    // The write lock before the counter is read: another program saving at the same moment
    // then waits for this document and takes the number after it.
    Transaction tx(conn(), Transaction::Lock::Immediate);
    // One reading of the clock serves the number, the creation date and the due date, so a save
    // around midnight cannot mix two days.
    const LocalDateTime now = clock().now();
    std::string number = nextDocumentNumber(doc_type, now);
    // An invoice made from a quotation closes it.
    FigureChange change =
        figuresBefore(linked_doc_id ? std::vector{*linked_doc_id} : std::vector<std::int64_t>{});

    // Only a document of type "Invoice" gets a due date; for other types the column is NULL even
    // when the caller passes one.
    cursor().execute("INSERT INTO invoices (invoice_number, document_type, customer_id, "
                     "date_created, status, subtotal, tax_rate, tax_amount, discount, "
                     "total_amount, linked_from_invoice_id, linked_from_type, due_date) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {number, doc_type, nullable(customer_id), isoDate(now), status, subtotal,
                      tax_rate, tax_amount, discount, total, nullable(linked_doc_id),
                      nullable(linked_doc_type),
                      doc_type == "Invoice" ? Value(dueDateFor(due_date, now)) : Value()});
    // Has to be read before the items go in, because each item insert on the same cursor replaces
    // the last row id.
    const std::int64_t invoice_id = cursor().lastrowid();
    for (const auto& item : items)
        cursor().execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                         "unit_price, total_price, unit) VALUES (?, ?, ?, ?, ?, ?)",
                         {invoice_id, item.name, item.qty, item.price, item.total,
                          item.unit.empty() ? defaultUnitCode : item.unit});
    // The new document had no earlier state, which the empty optional expresses. It is added here
    // because its id is not known when figuresBefore runs.
    change.documents.emplace_back(invoice_id, std::nullopt);
    keepFigures(change);
    // The description is looked up by id, so this has to follow the insert. It is inside the
    // transaction, so the entry is committed together with the document.
    record_change("Document issued", documentDescription(invoice_id));
    tx.commit();
    return number;
}

// Points a document at the one it was made from, replacing an existing link.
void DatabaseManager::set_document_link(std::int64_t doc_id,
                                        std::optional<std::int64_t> parent_doc_id,
                                        const std::string& link_type) {
    // A missing or zero parent leaves the stored link as it is, so this method cannot be used to
    // clear one.
    if (!parent_doc_id || *parent_doc_id == 0)
        return;
    Transaction tx(conn(), Transaction::Lock::Immediate);
    // Up to three documents can change their figures: the one being linked, its new parent and the
    // parent it is taken from. The old parent has to be looked up before the UPDATE overwrites it.
    std::vector<std::int64_t> moved = {doc_id, *parent_doc_id};
    if (const auto previous = linkedParent(doc_id))
        moved.push_back(*previous);
    const FigureChange change = figuresBefore(moved);
    cursor().execute(
        "UPDATE invoices SET linked_from_invoice_id = ?, linked_from_type = ? WHERE id = ?",
        {*parent_doc_id, link_type, doc_id});
    keepFigures(change);
    tx.commit();
}

// Newest first; quotations of the same date come in id order, which keeps the cut made by LIMIT
// stable. SQLite reads a negative limit as no limit.
std::vector<DocumentCandidate>
DatabaseManager::get_quotations_for_customer(std::int64_t customer_id, int limit) {
    return toRecords<DocumentCandidate>(
        cursor()
            .execute("SELECT id, invoice_number, date_created, total_amount FROM invoices "
                     "WHERE customer_id = ? AND document_type = 'Quotation' "
                     "ORDER BY date_created DESC, id LIMIT ?",
                     {customer_id, std::int64_t{limit}})
            .fetchall(),
        candidateFrom);
}

// Every status other than 'Paid' counts, so a 'Partial' invoice is included. A NULL status would
// not pass the != test.
std::vector<DocumentCandidate>
DatabaseManager::get_unpaid_invoices_for_customer(std::int64_t customer_id, int limit) {
    return toRecords<DocumentCandidate>(
        cursor()
            .execute("SELECT id, invoice_number, date_created, total_amount FROM invoices "
                     "WHERE customer_id = ? AND document_type = 'Invoice' AND status != 'Paid' "
                     "ORDER BY date_created DESC, id LIMIT ?",
                     {customer_id, std::int64_t{limit}})
            .fetchall(),
        candidateFrom);
}

// Returns documents of the same customer that are linked to this one or to nothing at all; those
// linked to another document are left out. If the document is unknown or has no customer, the
// comparison with NULL matches no row and the list is empty.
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

// The inner join lists only documents whose customer row exists. LISTED_DOCUMENT_COLUMNS and
// listedDocumentFrom have to agree on column order, and the aliases i and c are fixed by that
// shared list.
std::vector<ListedDocument> DatabaseManager::get_all_invoices() {
    return toRecords<ListedDocument>(
        cursor()
            .execute(std::string("SELECT ") + LISTED_DOCUMENT_COLUMNS +
                     " FROM invoices i JOIN customers c ON i.customer_id = c.id ORDER BY i.id DESC")
            .fetchall(),
        listedDocumentFrom);
}

// Ordered by id, so the limit keeps the documents entered last, whatever dates they carry.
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

// Removes a document with its payments and items. An unknown id deletes nothing and leaves no
// entry in the change record.
void DatabaseManager::delete_invoice(std::int64_t invoice_id) {
    Transaction tx(conn(), Transaction::Lock::Immediate);
    // A quotation the deleted invoice was made from is open again.
    std::vector<std::int64_t> moved = {invoice_id};
    // The link is stored in the row about to be deleted, so the parent has to be found first.
    if (const auto parent = linkedParent(invoice_id))
        moved.push_back(*parent);
    // So is an invoice whose payment came with a deleted receipt.
    for (const std::int64_t paid : invoicesPaidBy(invoice_id))
        moved.push_back(paid);
    const FigureChange change = figuresBefore(moved);
    // described before it goes: the record keeps its number, total and customer
    const std::string description = documentDescription(invoice_id);
    // Payments and items refer to the document by id and go before its own row.
    removeDocumentPayments(invoice_id);
    cursor().execute("DELETE FROM invoice_items WHERE invoice_id = ?", {invoice_id});
    cursor().execute("DELETE FROM invoices WHERE id = ?", {invoice_id});
    // Kept in a variable at once, since a later statement on the shared cursor would replace the
    // row count.
    const bool deleted = cursor().rowcount() > 0;
    keepFigures(change);
    if (deleted)
        record_change("Document deleted", description);
    tx.commit();
}

void DatabaseManager::update_invoice_status(std::int64_t invoice_id,
                                            const std::string& new_status) {
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const FigureChange change = figuresBefore({invoice_id});
    // The old status is read before applyStatusChange overwrites it, because the recorded line
    // shows both, for example "17: Unpaid → Paid" for a document numbered 17. Without a matching
    // row nothing is recorded.
    auto before =
        cursor()
            .execute("SELECT invoice_number, status FROM invoices WHERE id = ?", {invoice_id})
            .fetchone();
    applyStatusChange(invoice_id, new_status);
    keepFigures(change);
    if (before)
        record_change("Status changed",
                      toText(before->at(0)) + ": " + toText(before->at(1)) + " → " + new_status);
    tx.commit();
}

// An unknown document and one without a link both give an empty result; callers cannot tell them
// apart.
std::optional<std::int64_t> DatabaseManager::linkedParent(std::int64_t document_id) {
    const auto row =
        cursor()
            .execute("SELECT linked_from_invoice_id FROM invoices WHERE id = ?", {document_id})
            .fetchone();
    if (!row || isNull(row->at(0)))
        return std::nullopt;
    return toInt(row->at(0));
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

// SELECT * follows the table as it stands, so columns added by an upgrade show up without a change
// here. The names come from the cursor's last statement and have to be read before another one
// runs.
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
