#include "database/DatabaseManager.h"

namespace corvanta {

namespace {

constexpr const char* kAttachSetting = "attach_einvoice_to_pdfs";

} // namespace

bool DatabaseManager::attaches_einvoice_to_pdfs() {
    // Only an explicit "0" turns it off; a missing or empty value keeps the default.
    return get_setting(kAttachSetting).value_or("") != "0";
}

void DatabaseManager::set_attaches_einvoice_to_pdfs(bool attach) {
    save_setting(kAttachSetting, attach ? "1" : "0");
}

} // namespace corvanta
