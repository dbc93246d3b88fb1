#pragma once

// The program's start and end around the main window.

#include "common/InstanceLock.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;

namespace corvanta {

class DatabaseManager;

// Start-up's work on the data folders before any window exists. It needs no application
// object, so the program does it on a thread of its own while Qt connects to the display.
struct PreparedStart {
    PreparedStart();
    PreparedStart(PreparedStart&&) noexcept;
    PreparedStart& operator=(PreparedStart&&) noexcept;
    ~PreparedStart();

    // Empty when another running copy holds one of the folders; nothing else was done then.
    std::optional<std::vector<InstanceLock>> locks;
    // What settling a restore cut short left for the user to see.
    std::vector<std::string> leftAlone;
    // Open when nothing needed saying before the store opened: the sample data is in and
    // `theme` is read. Otherwise the interface thread opens it after the warnings.
    std::unique_ptr<DatabaseManager> windowStore;
    std::string theme;
};

// Adds the sample customer, product and company name when the database has no customers.
void initialize_database();
// The same through a store object the caller keeps open.
void initialize_database(DatabaseManager& db);

// Closes every open chart; failures are ignored.
void cleanup_plots();

// Claims the folders, settles a restore cut short, sets up the store and removes leftover
// work files; then, unless a warning must come first, seeds the sample data and opens the
// window's store object. `backupDir` is the folder backups work on; empty means appDir.
PreparedStart prepareStart(const std::filesystem::path& appDir,
                           const std::filesystem::path& backupDir = {});

// The rest of start-up on what prepareStart did, the event loop and the clean-up after it,
// in order. Returns the exit status; failures of the seeding or of the window's construction
// reach the caller.
int runApplication(QApplication& app, PreparedStart start);

// The whole start-up sequence on the given data directory, prepared on the caller's thread.
int runApplication(QApplication& app, const std::filesystem::path& appDir,
                   const std::filesystem::path& backupDir = {});

} // namespace corvanta
