/*
 * Reads customers, products, documents and line items in pages for an export, counts a table's
 * rows, and inserts imported customers and products. To walk a table, the caller passes the last
 * id of one page as after_id for the next, until a page comes back shorter than the limit. Each
 * import does its preparation first, then inserts its whole list in one immediate transaction.
 * Neither import touches invoices or payments, the tables whose triggers count changes, so no
 * figures need keeping here.
 */
#include "database/DatabaseManager.h"

#include "database/Transaction.h"

namespace corvanta {

// The exports read in pages of rows after the last id read, so that a store of any size is
// written without holding it in memory, each page found through the primary key.

std::vector<Customer> DatabaseManager::customersAfter(std::int64_t after_id, int limit) {
    // With ids 3, 5 and 9 and a limit of 2, after_id 0 gives 3 and 5, then after_id 5 gives 9.
    // Gaps left by deleted rows do no harm, since the id is compared and no offset is counted.
    return toRecords<Customer>(cursor()
                                   .execute(std::string("SELECT ") + CUSTOMER_COLUMNS +
                                                " FROM customers WHERE id > ? ORDER BY id LIMIT ?",
                                            {after_id, std::int64_t{limit}})
                                   .fetchall(),
                               customerFrom);
}

std::vector<Product> DatabaseManager::productsAfter(std::int64_t after_id, int limit) {
    return toRecords<Product>(cursor()
                                  .execute(std::string("SELECT ") + PRODUCT_COLUMNS +
                                               " FROM products WHERE id > ? ORDER BY id LIMIT ?",
                                           {after_id, std::int64_t{limit}})
                                  .fetchall(),
                              productFrom);
}

std::vector<ExportedDocument> DatabaseManager::exportedDocumentsAfter(std::int64_t after_id,
                                                                      int limit) {
    // The left join keeps a document that has no matching customer. An inner join would drop it,
    // leaving the page short as if the table had ended.
    const auto rows =
        cursor()
            .execute("SELECT i.id, i.invoice_number, i.document_type, i.date_created, c.name, "
                     "i.status, i.subtotal, i.tax_rate, i.tax_amount, i.discount, i.total_amount "
                     "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
                     "WHERE i.id > ? ORDER BY i.id LIMIT ?",
                     {after_id, std::int64_t{limit}})
            .fetchall();
    std::vector<ExportedDocument> documents;
    documents.reserve(rows.size());
    // Fields are filled by position, so the SELECT's column order and this list must change
    // together.
    for (const auto& r : rows)
        documents.push_back({toInt(r.at(0)), toText(r.at(1)), toText(r.at(2)), toText(r.at(3)),
                             toText(r.at(4)), toText(r.at(5)), toReal(r.at(6)), toReal(r.at(7)),
                             toReal(r.at(8)), toReal(r.at(9)), toReal(r.at(10))});
    return documents;
}

std::vector<ExportedLineItem> DatabaseManager::exportedItemsAfter(std::int64_t after_id,
                                                                  int limit) {
    // Pages run by the line item's own id, not the invoice's, so one document's items may be split
    // between two pages.
    const auto rows = cursor()
                          .execute("SELECT t.id, i.invoice_number, t.product_name, t.quantity, "
                                   "t.unit_price, t.total_price FROM invoice_items t "
                                   "LEFT JOIN invoices i ON i.id = t.invoice_id "
                                   "WHERE t.id > ? ORDER BY t.id LIMIT ?",
                                   {after_id, std::int64_t{limit}})
                          .fetchall();
    std::vector<ExportedLineItem> items;
    items.reserve(rows.size());
    for (const auto& r : rows)
        items.push_back({toInt(r.at(0)), toText(r.at(1)), toText(r.at(2)), toReal(r.at(3)),
                         toReal(r.at(4)), toReal(r.at(5))});
    return items;
}

std::int64_t DatabaseManager::countRows(TransferTable table) {
    // Customers is the starting choice, so a table added to the enum without its own case would be
    // counted as customers.
    const char* sql = "SELECT COUNT(*) FROM customers";
    switch (table) {
    case TransferTable::Customers:
        break;
    case TransferTable::Products:
        sql = "SELECT COUNT(*) FROM products";
        break;
    case TransferTable::Documents:
        sql = "SELECT COUNT(*) FROM invoices";
        break;
    case TransferTable::LineItems:
        sql = "SELECT COUNT(*) FROM invoice_items";
        break;
    }
    // COUNT(*) returns one row even for an empty table, so the fetched row is used without a
    // check.
    return toInt(cursor().execute(sql).fetchone()->at(0));
}

void DatabaseManager::importCustomers(const std::vector<NewCustomer>& customers) {
    // Sealed before the write lock is taken: sealing is the slow part.
    std::vector<Value> tokens;
    tokens.reserve(customers.size());
    for (const auto& c : customers)
        tokens.push_back(nullable(encrypt_data(c.tax_pin)));
    Transaction tx(conn(), Transaction::Lock::Immediate);
    // Walked by index because tokens[i] belongs to customers[i]; both lists must keep the same
    // order and length.
    for (std::size_t i = 0; i < customers.size(); ++i) {
        const auto& c = customers[i];
        cursor().execute("INSERT INTO customers (name, phone, email, address, tax_pin) "
                         "VALUES (?, ?, ?, ?, ?)",
                         {c.name, c.phone, c.email, c.address, tokens[i]});
    }
    tx.commit();
}

void DatabaseManager::importProducts(const std::vector<NewProduct>& products) {
    // Every price is checked in a pass of its own, before the write lock is taken and the first
    // row inserted.
    for (const auto& p : products)
        requireFiniteAmounts({p.price});
    Transaction tx(conn(), Transaction::Lock::Immediate);
    for (const auto& p : products)
        cursor().execute("INSERT INTO products (name, description, price) VALUES (?, ?, ?)",
                         {p.name, p.description, p.price});
    tx.commit();
}

} // namespace corvanta
