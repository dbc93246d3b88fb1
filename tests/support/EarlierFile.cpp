/*
 * Builds a database with plain SQL instead of the program's own schema code, so the old layout
 * stays fixed. The tables are created unconditionally, so the file must not already hold them.
 */
#include "support/EarlierFile.h"

#include "database/SqliteConnection.h"

#include <string>

namespace corvanta::testing {

void writeEarlierFile(const std::filesystem::path& file, int documents) {
    SqliteConnection old(file);
    old.executeScript(R"(
CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, phone TEXT,
    email TEXT, address TEXT, tax_pin TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
    description TEXT, price REAL NOT NULL, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_number TEXT UNIQUE NOT NULL, customer_id INTEGER, date_created TEXT,
    subtotal REAL, tax_rate REAL, tax_amount REAL, discount REAL, total_amount REAL);
CREATE TABLE invoice_items (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_id INTEGER,
    product_name TEXT, quantity INTEGER, unit_price REAL, total_price REAL);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT);
INSERT INTO customers (name) VALUES ('Alice Smith'), ('Bob Jones'), ('Carol White');
)");
    // The recursive query counts i from 1 up to the requested number, one invoice each. Customer 1
    // + i % 3 makes i = 1 Bob, 2 Carol and 3 Alice. Days run from 1 to 28, valid in every month: i
    // = 12 gives 2024-01-13.
    old.executeScript("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(documents) +
                      ") INSERT INTO invoices (invoice_number, customer_id, date_created, "
                      "subtotal, tax_rate, tax_amount, discount, total_amount) "
                      "SELECT printf('INV-%05d', i), 1 + i % 3, "
                      "printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28), i, 0, 0, 0, "
                      "i + 0.25 FROM n");
}

} // namespace corvanta::testing
