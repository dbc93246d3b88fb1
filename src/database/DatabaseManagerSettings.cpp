/*
 * Saves settings and wipes the business records, each in one transaction that also holds its
 * change record.
 */
#include "database/DatabaseManager.h"

#include "database/Transaction.h"

namespace corvanta {

void DatabaseManager::save_settings(
    const std::vector<std::pair<std::string, std::string>>& settings) {
    Transaction tx(conn());
    for (const auto& [key, value] : settings)
        cursor().execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                         {key, value});
    // Only the keys go into the change record, not the values: keys a and b give "a, b".
    std::string keys;
    for (const auto& setting : settings)
        keys += (keys.empty() ? "" : ", ") + setting.first;
    record_change("Settings saved", keys);
    tx.commit();
}

void DatabaseManager::delete_business_data() {
    Transaction tx(conn());
    runPastProtection({"DELETE FROM customers", "DELETE FROM products", "DELETE FROM invoice_items",
                       "DELETE FROM payments", "DELETE FROM invoices"});
    // Must follow the deletes: their triggers raise the unaccounted count, and this sets it back
    // to 0 along with emptying the summary tables.
    clearFigures();
    record_change("Data reset", "customers, products and documents deleted");
    tx.commit();
}

} // namespace corvanta
