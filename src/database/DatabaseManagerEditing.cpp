/*
 * Loads a single customer or product for editing and writes the edited values back. The reads
 * return an empty optional for an unknown id, while the updates throw std::out_of_range for one.
 * Each update runs in its own transaction and checks the row count before the commit, so a record
 * deleted in the meantime is reported and not silently ignored.
 */
#include "database/DatabaseManager.h"

#include "database/Transaction.h"

#include <stdexcept>

namespace corvanta {

namespace {

// An update that touched no row names what was missing instead of reporting success.
void requireOneRow(const SqliteCursor& cursor, const char* missing) {
    // Looks at the cursor's last statement, so it has to follow the UPDATE directly. SQLite counts
    // matched rows even when the values stay the same, so saving an unchanged record does not
    // throw.
    if (cursor.rowcount() < 1)
        throw std::out_of_range(missing);
}

} // namespace

// CUSTOMER_COLUMNS fixes the order that customerFrom reads; the two can only change together.
std::optional<Customer> DatabaseManager::get_customer(std::int64_t customer_id) {
    const std::optional<Row> r =
        cursor()
            .execute(std::string("SELECT ") + CUSTOMER_COLUMNS + " FROM customers WHERE id = ?",
                     {customer_id})
            .fetchone();
    if (!r)
        return std::nullopt;
    return customerFrom(*r);
}

std::optional<Product> DatabaseManager::get_product(std::int64_t product_id) {
    const std::optional<Row> r =
        cursor()
            .execute(std::string("SELECT ") + PRODUCT_COLUMNS + " FROM products WHERE id = ?",
                     {product_id})
            .fetchone();
    if (!r)
        return std::nullopt;
    return productFrom(*r);
}

void DatabaseManager::update_customer(std::int64_t customer_id, const std::string& name,
                                      const std::string& phone, const std::string& email,
                                      const std::string& address,
                                      const std::optional<std::string>& tax_pin,
                                      const PostalAddress& postal) {
    Transaction tx(conn());
    // An absent tax_pin means leave the stored one alone, so that column is missing from the
    // second statement. A given one is encrypted before it is stored.
    if (tax_pin) {
        cursor().execute("UPDATE customers SET name = ?, phone = ?, email = ?, address = ?, "
                         "street = ?, city = ?, post_code = ?, country = ?, tax_pin = ? "
                         "WHERE id = ?",
                         {name, phone, email, address, postal.street, postal.city, postal.post_code,
                          postal.country, nullable(encrypt_data(tax_pin)), customer_id});
    } else {
        cursor().execute("UPDATE customers SET name = ?, phone = ?, email = ?, address = ?, "
                         "street = ?, city = ?, post_code = ?, country = ? WHERE id = ?",
                         {name, phone, email, address, postal.street, postal.city, postal.post_code,
                          postal.country, customer_id});
    }
    requireOneRow(cursor(), "This customer no longer exists.");
    tx.commit();
}

void DatabaseManager::update_product(std::int64_t product_id, const std::string& name,
                                     const std::string& description, double price,
                                     const std::string& unit) {
    // Checked before the transaction opens, so an infinite or NaN price never reaches the table.
    requireFiniteAmounts({price});
    Transaction tx(conn());
    cursor().execute(
        "UPDATE products SET name = ?, description = ?, price = ?, unit = ? WHERE id = ?",
        {name, description, price, unit.empty() ? defaultUnitCode : unit, product_id});
    requireOneRow(cursor(), "This product no longer exists.");
    tx.commit();
}

} // namespace corvanta
