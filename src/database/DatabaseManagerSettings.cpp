#include "database/DatabaseManager.h"

#include "database/Transaction.h"

namespace corvanta {

void DatabaseManager::save_settings(
    const std::vector<std::pair<std::string, std::string>>& settings) {
    Transaction tx(conn());
    for (const auto& [key, value] : settings)
        cursor().execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                         {key, value});
    tx.commit();
}

void DatabaseManager::delete_business_data() {
    Transaction tx(conn());
    for (const char* table : {"customers", "products", "invoice_items", "payments", "invoices"})
        cursor().execute(std::string("DELETE FROM ") + table);
    tx.commit();
}

} // namespace corvanta
