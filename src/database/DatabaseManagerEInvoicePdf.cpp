#include "database/DatabaseManager.h"

namespace corvanta {

bool DatabaseManager::attaches_einvoice_to_pdfs() {
    // Only an explicit "0" turns it off; a missing or empty value keeps the default.
    return get_setting(ATTACH_EINVOICE_SETTING).value_or("") != "0";
}

void DatabaseManager::set_attaches_einvoice_to_pdfs(bool attach) {
    save_setting(ATTACH_EINVOICE_SETTING, attach ? "1" : "0");
}

} // namespace corvanta
