// The store operations of the PDF writer.

#include "database/DatabaseManager.h"

#include "database/Transaction.h"

#include <array>
#include <utility>

namespace corvanta {

namespace {

PrintedDocument::Customer toCustomer(const Row& row) {
    return {toText(row.at(0)), toText(row.at(1)), toText(row.at(2)), toText(row.at(3)),
            toText(row.at(4))};
}

PrintedDocument::Item toItem(const Row& row) {
    return {toText(row.at(0)), row.at(1), toReal(row.at(2)), toReal(row.at(3))};
}

PrintedDocument toDocument(const Row& header, const std::optional<Row>& customer,
                           const std::vector<Row>& items, const Row& totals) {
    PrintedDocument doc;
    doc.document_type = toText(header.at(0));
    doc.invoice_number = toText(header.at(1));
    doc.date_created = toText(header.at(2));
    doc.status = toText(header.at(3));
    if (customer)
        doc.customer = toCustomer(*customer);
    for (const Row& row : items)
        doc.items.push_back(toItem(row));
    doc.subtotal = toReal(totals.at(0));
    doc.tax_rate = toReal(totals.at(1));
    doc.tax_amount = toReal(totals.at(2));
    doc.discount = toReal(totals.at(3));
    doc.total_amount = toReal(totals.at(4));
    return doc;
}

} // namespace

PrintingSettings DatabaseManager::get_printing_settings() {
    PrintingSettings settings;
    const std::array<std::pair<const char*, std::string*>, 8> fields = {{
        {"company_name", &settings.company_name},
        {"company_address", &settings.company_address},
        {"company_phone", &settings.company_phone},
        {"company_email", &settings.company_email},
        {"currency", &settings.currency},
        {"logo_path", &settings.logo_path},
        {"stamp_path", &settings.stamp_path},
        {"signature_path", &settings.signature_path},
    }};
    // The settings table holds a few rows; reading them all and picking costs the engine
    // less than finding eight keys.
    for (const Row& row : cursor().execute("SELECT key, value FROM settings").fetchall()) {
        const std::string key = toText(row.at(0));
        for (const auto& [name, field] : fields) {
            if (key == name)
                *field = toText(row.at(1));
        }
    }
    // Only a missing symbol costs a statement: the store's fallback rule lives in one place.
    if (settings.currency.empty())
        settings.currency = get_currency_symbol();
    return settings;
}

DocumentPrintout DatabaseManager::get_printed_document(std::int64_t document_id) {
    // One read transaction: SQLite's lock is taken once instead of for every statement, and
    // the two reads of the invoices row cannot see different states. A transaction the
    // caller already holds open is left to the caller.
    Transaction snapshot(conn());
    DocumentPrintout printout;
    printout.settings = get_printing_settings();
    const std::vector<Value> id = {document_id};
    const std::optional<Row> header =
        cursor()
            .execute("SELECT document_type, invoice_number, date_created, status "
                     "FROM invoices WHERE id = ?",
                     id)
            .fetchone();
    const std::optional<Row> customer =
        cursor()
            .execute("SELECT c.name, c.address, c.phone, c.email, c.tax_pin "
                     "FROM invoices i JOIN customers c ON i.customer_id = c.id WHERE i.id = ?",
                     id)
            .fetchone();
    const std::vector<Row> items =
        cursor()
            .execute("SELECT product_name, quantity, unit_price, total_price "
                     "FROM invoice_items WHERE invoice_id = ? ORDER BY id",
                     id)
            .fetchall();
    const std::optional<Row> totals =
        cursor()
            .execute("SELECT subtotal, tax_rate, tax_amount, discount, total_amount "
                     "FROM invoices WHERE id = ?",
                     id)
            .fetchone();
    const std::optional<Row> credit = creditHeading(document_id);
    snapshot.commit();

    if (header && totals)
        printout.document = toDocument(*header, customer, items, *totals);
    if (printout.document && credit) {
        printout.document->credited_invoice_number = toText(credit->at(0));
        printout.document->credited_invoice_date = toText(credit->at(1));
        printout.document->credit_reason = toText(credit->at(2));
    }
    return printout;
}

} // namespace corvanta
