// The store operations of the electronic invoice: its upgrade step and its one read.

#include "database/DatabaseManager.h"

#include "database/Transaction.h"

#include <array>
#include <utility>

namespace corvanta {

namespace {

// Holds the whole ALTER statement beside the names, because SQL cannot bind table or column names
// as parameters. The names serve the check, the statement does the work, and the two have to
// agree.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* alteration;
};

// The address columns have no default, so existing customers hold NULL there. The unit columns
// have one, which SQLite also applies to rows already stored. A further column needs the array
// size raised.
constexpr std::array<AddedColumn, 6> einvoiceColumns = {{
    {"customers", "street", "ALTER TABLE customers ADD COLUMN street TEXT"},
    {"customers", "city", "ALTER TABLE customers ADD COLUMN city TEXT"},
    {"customers", "post_code", "ALTER TABLE customers ADD COLUMN post_code TEXT"},
    {"customers", "country", "ALTER TABLE customers ADD COLUMN country TEXT"},
    {"products", "unit", "ALTER TABLE products ADD COLUMN unit TEXT DEFAULT 'C62'"},
    {"invoice_items", "unit", "ALTER TABLE invoice_items ADD COLUMN unit TEXT DEFAULT 'C62'"},
}};

// Only an empty string is replaced; a value made of spaces counts as given.
std::string orDefault(const std::string& value, const char* fallback) {
    return value.empty() ? fallback : value;
}

// Gathers the seller from key and value rows. The table pairs each setting key with a pointer into
// the local seller, so a new setting needs one more pair and a larger array size. Settings that
// match no key are skipped, and a key without a row leaves its field as it was constructed.
SellerDetails sellerFrom(const std::vector<Row>& settings) {
    SellerDetails seller;
    const std::array<std::pair<const char*, std::string*>, 14> fields = {{
        {"company_name", &seller.name},
        {einvoice_keys::taxNumber, &seller.tax_number},
        {"company_address", &seller.address},
        {einvoice_keys::street, &seller.postal.street},
        {einvoice_keys::city, &seller.postal.city},
        {einvoice_keys::postCode, &seller.postal.post_code},
        {einvoice_keys::country, &seller.postal.country},
        {"company_phone", &seller.phone},
        {"company_email", &seller.email},
        {einvoice_keys::currencyCode, &seller.currency_code},
        {einvoice_keys::iban, &seller.iban},
        {einvoice_keys::bic, &seller.bic},
        {einvoice_keys::accountNumber, &seller.account_number},
        {einvoice_keys::bankName, &seller.bank_name},
    }};
    for (const Row& row : settings) {
        const std::string key = toText(row.at(0));
        // The key is a std::string, so this compares text and not pointers. If a key came twice,
        // the later row would win.
        for (const auto& [name, field] : fields) {
            if (key == name)
                *field = toText(row.at(1));
        }
    }
    // Filled in after the loop, so a setting stored as empty text gets the default just as a
    // missing one does. The other fields may stay empty.
    seller.postal.country = orDefault(seller.postal.country, defaultCountryCode);
    seller.currency_code = orDefault(seller.currency_code, defaultCurrencyCode);
    return seller;
}

// The last four columns form the nested postal address, after id, name, phone, email, address and
// tax_pin. The SELECT in get_einvoice_source has to keep this order.
EInvoiceSource::Buyer buyerFrom(const Row& r) {
    return {toInt(r.at(0)),
            toText(r.at(1)),
            toText(r.at(2)),
            toText(r.at(3)),
            toText(r.at(4)),
            toText(r.at(5)),
            {toText(r.at(6)), toText(r.at(7)), toText(r.at(8)), toText(r.at(9))}};
}

// The unit goes through unitOrDefault instead of toText, unlike the other text column.
EInvoiceSource::Item itemFrom(const Row& r) {
    return {toText(r.at(0)), toReal(r.at(1)), toReal(r.at(2)), toReal(r.at(3)),
            unitOrDefault(r.at(4))};
}

// Fills only what the invoices row holds; get_einvoice_source adds buyer, items and link
// afterwards.
EInvoiceSource::Document documentFrom(const Row& r) {
    EInvoiceSource::Document doc;
    doc.id = toInt(r.at(0));
    doc.document_type = toText(r.at(1));
    doc.invoice_number = toText(r.at(2));
    doc.date_created = toText(r.at(3));
    doc.status = toText(r.at(4));
    doc.subtotal = toReal(r.at(5));
    doc.tax_rate = toReal(r.at(6));
    doc.tax_amount = toReal(r.at(7));
    doc.discount = toReal(r.at(8));
    doc.total_amount = toReal(r.at(9));
    return doc;
}

} // namespace

bool DatabaseManager::tableHasColumn(const std::string& table, const std::string& column) {
    // PRAGMA takes no bound parameters; the table function does.
    return cursor()
        .execute("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", {table, column})
        .fetchone()
        .has_value();
}

void DatabaseManager::addEInvoiceColumns() {
    // Quietly: a new file gets these columns here too, and its start prints no upgrade line.
    try {
        // Each column is checked on its own, so a file that has some of them gets only the rest,
        // and a repeated run alters nothing. An error ends the loop and skips the steps after it.
        for (const AddedColumn& step : einvoiceColumns) {
            if (!tableHasColumn(step.table, step.column))
                cursor().execute(step.alteration);
        }
        conn().commit();
    } catch (const DatabaseError&) {
        // As with the other steps: a file the engine cannot alter still opens.
    }
}

// Collects what an electronic invoice needs in one value. The seller is filled whether or not the
// document exists; an unknown id shows as an empty document member.
EInvoiceSource DatabaseManager::get_einvoice_source(std::int64_t document_id) {
    // One read transaction, as for printing: the document, its items and the settings come
    // from one state of the file. A transaction the caller holds open is left to it.
    std::optional<Transaction> snapshot;
    // Remembers through the optional whether the transaction is ours, so that the commit further
    // down never ends one the caller started.
    if (!conn().inTransaction())
        snapshot.emplace(conn()); // begins the read transaction itself
    const std::vector<Value> id = {document_id};
    EInvoiceSource source;
    source.seller = sellerFrom(cursor().execute("SELECT key, value FROM settings").fetchall());
    const std::optional<Row> header =
        cursor()
            .execute("SELECT id, document_type, invoice_number, date_created, status, subtotal, "
                     "tax_rate, tax_amount, discount, total_amount FROM invoices WHERE id = ?",
                     id)
            .fetchone();
    // Queried apart from the header because the join finds no row for a document without a
    // customer. In a single query such a document would seem not to exist.
    const std::optional<Row> buyer =
        cursor()
            .execute("SELECT c.id, c.name, c.phone, c.email, c.address, c.tax_pin, c.street, "
                     "c.city, c.post_code, c.country FROM invoices i JOIN customers c "
                     "ON i.customer_id = c.id WHERE i.id = ?",
                     id)
            .fetchone();
    const std::vector<Row> items =
        cursor()
            .execute("SELECT product_name, quantity, unit_price, total_price, unit "
                     "FROM invoice_items WHERE invoice_id = ? ORDER BY id",
                     id)
            .fetchall();
    // Joins the table to itself to reach the parent. The row is missing when there is no link and
    // also when the linked document has been deleted.
    const std::optional<Row> link =
        cursor()
            .execute("SELECT l.invoice_number, l.document_type, l.date_created FROM invoices i "
                     "JOIN invoices l ON i.linked_from_invoice_id = l.id WHERE i.id = ?",
                     id)
            .fetchone();
    // All rows have been fetched into memory by now, so the mapping below needs no open
    // transaction.
    if (snapshot)
        snapshot->commit();

    if (!header)
        return source;
    // emplace returns a reference to the document inside source, so the assignments below fill the
    // result in place.
    EInvoiceSource::Document& doc = source.document.emplace(documentFrom(*header));
    if (buyer)
        doc.buyer = buyerFrom(*buyer);
    doc.items = toRecords<EInvoiceSource::Item>(items, itemFrom);
    if (link)
        doc.linked_from =
            EInvoiceSource::Link{toText(link->at(0)), toText(link->at(1)), toText(link->at(2))};
    return source;
}

// Overwrites all four address columns, so an empty field erases the stored one. An id that matches
// no customer changes nothing and raises no error here.
void DatabaseManager::update_customer_postal_address(std::int64_t customer_id,
                                                     const PostalAddress& postal) {
    Transaction tx(conn());
    cursor().execute(
        "UPDATE customers SET street = ?, city = ?, post_code = ?, country = ? WHERE id = ?",
        {postal.street, postal.city, postal.post_code, postal.country, customer_id});
    tx.commit();
}

// An empty unit is stored as the default code, the same rule that create_document applies to its
// items.
void DatabaseManager::update_product_unit(std::int64_t product_id, const std::string& unit) {
    Transaction tx(conn());
    cursor().execute("UPDATE products SET unit = ? WHERE id = ?",
                     {unit.empty() ? defaultUnitCode : unit, product_id});
    tx.commit();
}

} // namespace corvanta
