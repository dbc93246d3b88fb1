// The store operations of the Invoices page: its list of the newest documents, its customer
// box, the heading of one document for its export, and a receipt that pays an invoice.

#include "database/DatabaseManager.h"

#include "database/Transaction.h"

namespace corvanta {

std::vector<ListedDocument> DatabaseManager::get_latest_documents(int limit) {
    return toRecords<ListedDocument>(
        cursor()
            .execute(std::string("SELECT ") + LISTED_DOCUMENT_COLUMNS +
                         " FROM invoices i JOIN customers c ON i.customer_id = c.id "
                         "ORDER BY i.id DESC LIMIT ?",
                     {std::int64_t{limit}})
            .fetchall(),
        listedDocumentFrom);
}

std::vector<CustomerChoice> DatabaseManager::customerChoices() {
    return toRecords<CustomerChoice>(
        cursor().execute("SELECT id, name, phone FROM customers ORDER BY id").fetchall(),
        [](const Row& row) {
            return CustomerChoice{toInt(row.at(0)), toText(row.at(1)), toText(row.at(2))};
        });
}

std::optional<DocumentHeading> DatabaseManager::get_document_heading(std::int64_t document_id) {
    const std::optional<Row> row =
        cursor()
            .execute("SELECT invoice_number, document_type, status FROM invoices WHERE id = ?",
                     {document_id})
            .fetchone();
    if (!row)
        return std::nullopt;
    return DocumentHeading{toText(row->at(0)), toText(row->at(1)), toText(row->at(2))};
}

std::string DatabaseManager::create_receipt_for_invoice(std::optional<std::int64_t> customer_id,
                                                        const std::vector<LineRecord>& items,
                                                        double tax_rate, double discount,
                                                        std::int64_t invoice_id) {
    // The receipt and the payment it records commit together: a receipt the invoice cannot
    // take (more than its balance) is not stored either.
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const FigureChange change = figuresBefore({invoice_id});
    std::string number = create_document(customer_id, items, tax_rate, discount, "Receipt", "Paid",
                                         invoice_id, std::string("INVOICE"));
    const std::optional<Row> paid =
        cursor()
            .execute("SELECT document_type FROM invoices WHERE id = ?", {invoice_id})
            .fetchone();
    if (paid && toText(paid->at(0)) == "Invoice")
        recordReceiptPayment(invoice_id, number);
    else if (paid)
        cursor().execute("UPDATE invoices SET status = 'Paid' WHERE id = ?", {invoice_id});
    keepFigures(change);
    tx.commit();
    return number;
}

} // namespace corvanta
