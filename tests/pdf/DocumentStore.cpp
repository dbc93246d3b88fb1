/*
 * Opens a database at the given path and adds records through DatabaseManager, returning their row
 * ids for the tests to use.
 */
#include "DocumentStore.h"

#include "support/CaptureStdout.h"

namespace corvanta::testing {

DocumentStore::DocumentStore(const std::filesystem::path& file) {
    // Lives until the constructor returns, so it spans the whole opening of the database.
    CaptureStdout quiet;
    db_ = std::make_unique<DatabaseManager>(file);
}

std::int64_t DocumentStore::addCustomer(const CustomerFields& f) {
    db_->add_customer(f.name, f.phone, f.email, f.address, f.tax_pin);
    // The highest id is the new customer's as long as ids only grow and nothing else inserts in
    // between.
    return toInt(db_->cursor().execute("SELECT max(id) FROM customers").fetchone()->at(0));
}

std::int64_t DocumentStore::addDocument(std::int64_t customer_id, const DocumentFields& f) {
    // create_document gives back the invoice number, so the row id is looked up by it.
    const std::string number =
        db_->create_document(customer_id, f.items, f.tax_rate, f.discount, f.type, f.status);
    return toInt(db_->cursor()
                     .execute("SELECT id FROM invoices WHERE invoice_number = ?", {number})
                     .fetchone()
                     ->at(0));
}

std::vector<LineRecord> DocumentStore::numberedItems(int n) {
    std::vector<LineRecord> items;
    for (int i = 1; i <= n; ++i)
        items.push_back({"Item " + std::to_string(i), 1, 10, 10});
    return items;
}

} // namespace corvanta::testing
