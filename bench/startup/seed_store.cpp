// Fills the data directory of a home folder with a store of the given size, for the
// start-up measurement: the program is then started with HOME pointing there.
//
//     seed_store <home folder> <customers> <documents>
#include "MixedDocuments.h"

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using corvanta::DatabaseManager;

void fill(DatabaseManager& db, std::int64_t customers, std::int64_t documents) {
    corvanta::bench::addMixedDocuments(db, documents, customers, "SEED-", 730);
    auto& cursor = db.cursor();
    cursor.execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, unit_price, "
                   "total_price) SELECT id, 'Item', 1, subtotal, subtotal FROM invoices");
    db.conn().commit();
    // Written around the store's own operations: its figures are built once, here.
    db.rebuild_figures();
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
