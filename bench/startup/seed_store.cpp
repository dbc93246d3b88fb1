// Fills the data directory of a home folder with a store of the given size, for the
// start-up measurement: the program is then started with HOME pointing there.
//
//     seed_store <home folder> <customers> <documents>
#include "common/Clock.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using corvanta::DatabaseManager;

void fill(DatabaseManager& db, std::int64_t customers, std::int64_t documents) {
    auto& cursor = db.cursor();
    cursor.execute("INSERT INTO customers (name, phone, email, address) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT 'Customer ' || i, '0700', 'c' || i || '@example.com', 'Nairobi' FROM n",
                   {customers});
    cursor.execute(
        "INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, status, "
        "subtotal, tax_rate, tax_amount, discount, total_amount) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT 'SEED-' || i, "
        "CASE i % 4 WHEN 0 THEN 'Invoice' WHEN 1 THEN 'Receipt' WHEN 2 THEN 'Quotation' "
        "ELSE 'Delivery Note' END, "
        "1 + i % ?, date(?, '-' || (i % 730) || ' days'), "
        "CASE i % 3 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Partial' ELSE 'Unpaid' END, "
        "100.0 + i % 97, 16.0, (100.0 + i % 97) * 0.16, 0.0, (100.0 + i % 97) * 1.16 FROM n",
        {documents, customers, corvanta::isoDate(corvanta::clock().now())});
    cursor.execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, unit_price, "
                   "total_price) SELECT id, 'Item', 1, subtotal, subtotal FROM invoices");
    db.conn().commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: seed_store <home folder> <customers> <documents>\n";
        return 2;
    }
    const std::filesystem::path home = argv[1];
    // Where an installed run on this system keeps its data: the home folder's "Corvanta".
    corvanta::StoreContext::setUp(home / "Corvanta");
    DatabaseManager db;
    fill(db, std::stoll(argv[2]), std::stoll(argv[3]));
    db.close();
    return 0;
}
