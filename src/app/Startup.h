#pragma once

// The program's start and end around the main window.

#include <filesystem>

class QApplication;

namespace corvanta {

class DatabaseManager;

// Adds the sample customer, product and company name when the database has no customers.
void initialize_database();
// The same through a store object the caller keeps open.
void initialize_database(DatabaseManager& db);

// Closes every open chart; failures are ignored.
void cleanup_plots();

// The whole start-up sequence on the given data directory, the event loop and the clean-up
// after it, in order. `backupDir` is the folder backups work on; empty means appDir. Returns
// the exit status; failures of the store set-up, the seeding or the window's construction
// reach the caller.
int runApplication(QApplication& app, const std::filesystem::path& appDir,
                   const std::filesystem::path& backupDir = {});

} // namespace corvanta
