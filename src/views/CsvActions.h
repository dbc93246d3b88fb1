#pragma once

// The CSV buttons' dialogs, shared by the pages: an export asks where to save and writes off
// the interface thread with progress, on a store connection of its own; an import asks for
// the file, shows what it would import (or every row that cannot be imported, with its line)
// and imports all of it in one commit or nothing. Each tells how it went in a message box.

#include "database/CsvExport.h"

#include <string>

namespace corvanta {

class DatabaseManager;

void exportCsvThroughDialog(DatabaseManager& db, CsvExportKind kind,
                            const std::string& initialFileName,
                            const CsvExportOptions& options = {});

// True when something was imported.
bool importCustomersThroughDialog(DatabaseManager& db);
bool importProductsThroughDialog(DatabaseManager& db);

} // namespace corvanta
