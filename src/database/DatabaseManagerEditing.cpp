#include "database/DatabaseManager.h"

#include "database/Transaction.h"

#include <stdexcept>

namespace corvanta {

namespace {

// An update that touched no row names what was missing instead of reporting success.
void requireOneRow(const SqliteCursor& cursor, const char* missing) {
    if (cursor.rowcount() < 1)
        throw std::out_of_range(missing);
}

} // namespace

std::optional<Customer> DatabaseManager::get_customer(std::int64_t customer_id) {
    const std::optional<Row> r =
        cursor()
            .execute("SELECT id, name, phone, email, address, tax_pin, created_at "
                     "FROM customers WHERE id = ?",
                     {customer_id})
            .fetchone();
    if (!r)
        return std::nullopt;
    return Customer{toInt(r->at(0)),  toText(r->at(1)),         toText(r->at(2)), toText(r->at(3)),
                    toText(r->at(4)), toOptionalText(r->at(5)), toText(r->at(6))};
}

std::optional<Product> DatabaseManager::get_product(std::int64_t product_id) {
    const std::optional<Row> r =
        cursor()
            .execute("SELECT id, name, description, price, created_at FROM products WHERE id = ?",
                     {product_id})
            .fetchone();
    if (!r)
        return std::nullopt;
    return Product{toInt(r->at(0)), toText(r->at(1)), toText(r->at(2)), toReal(r->at(3)),
                   toText(r->at(4))};
}

void DatabaseManager::update_customer(std::int64_t customer_id, const std::string& name,
                                      const std::string& phone, const std::string& email,
                                      const std::string& address,
                                      const std::optional<std::string>& tax_pin) {
    Transaction tx(conn());
    if (tax_pin) {
        cursor().execute(
            "UPDATE customers SET name = ?, phone = ?, email = ?, address = ?, "
            "tax_pin = ? WHERE id = ?",
            {name, phone, email, address, nullable(encrypt_data(tax_pin)), customer_id});
    } else {
        cursor().execute(
            "UPDATE customers SET name = ?, phone = ?, email = ?, address = ? WHERE id = ?",
            {name, phone, email, address, customer_id});
    }
    requireOneRow(cursor(), "This customer no longer exists.");
    tx.commit();
}

void DatabaseManager::update_product(std::int64_t product_id, const std::string& name,
                                     const std::string& description, double price) {
    requireFiniteAmounts({price});
    Transaction tx(conn());
    cursor().execute("UPDATE products SET name = ?, description = ?, price = ? WHERE id = ?",
                     {name, description, price, product_id});
    requireOneRow(cursor(), "This product no longer exists.");
    tx.commit();
}

} // namespace corvanta
