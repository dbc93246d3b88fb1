/*
 * Opens an SQLite file read-only, copies it into another file through the online backup and reads
 * the stored tax PIN tokens. The constructor and the copy share one open routine, so both
 * connections get the same busy timeout and extended result codes. Engine failures leave as
 * DatabaseError, while handles and statements are released by their owners' destructors. A copy is
 * checked before copyTo returns, but a failed one stays on disk for the caller to deal with.
 */
#include "database/DatabaseFile.h"

#include "database/DatabaseError.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace corvanta {

namespace {

constexpr int busyTimeoutMs = 5000;
// How often a snapshot waits once more when the writer keeps the file locked past the wait.
constexpr int busyRetries = 20;

sqlite3* openFile(const std::filesystem::path& file, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(reinterpret_cast<const char*>(file.u8string().c_str()), &db,
                                   flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and its message belongs to
        // that handle, so the error is built before the close. Without a handle only rc is left to
        // describe the failure.
        DatabaseError error(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc),
                            db ? sqlite3_extended_errcode(db) : rc);
        sqlite3_close_v2(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) {
        // A throw here skips the destructor, yet nothing leaks: a failed prepare leaves the handle
        // null.
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
            throw DatabaseError::fromEngine(db);
    }
    ~Statement() { sqlite3_finalize(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

void execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
}

void quickCheck(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check");
    int rc = sqlite3_step(check.handle);
    if (rc != SQLITE_ROW)
        throw DatabaseError::fromEngine(db);
    // The check yields a single "ok" row or one row per problem; only the first is read.
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.handle, 0));
    const std::string finding = first ? first : "";
    if (finding != "ok")
        throw DatabaseError("The copy of the database failed its check: " + finding,
                            SQLITE_CORRUPT);
}

} // namespace

void DatabaseFile::Close::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

DatabaseFile::DatabaseFile(const std::filesystem::path& file)
    : db_(openFile(file, SQLITE_OPEN_READONLY)) {}

void DatabaseFile::copyTo(const std::filesystem::path& copy) const {
    std::unique_ptr<sqlite3, Close> target(
        openFile(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // a work file: no journal beside it, and synced only as part of the archive
    execute(target.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", db_.get(), "main");
    if (!backup)
        throw DatabaseError::fromEngine(target.get());
    int rc = SQLITE_OK;
    // All pages in one step: one read transaction on the source, so one consistent state.
    for (int attempt = 0; attempt <= busyRetries; ++attempt) {
        // A busy file may already have used up the 5 s timeout, so 21 attempts with 100 ms pauses
        // can last about 107 s. Other results end the loop at once.
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Finishing comes before the throw and the check, since the target must not be used while a
    // backup is running.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DatabaseError(sqlite3_errstr(rc), rc);
    quickCheck(target.get());
}

std::vector<std::string> DatabaseFile::taxPinTokens() const {
    sqlite3* db = db_.get();
    // Looking the table up first makes its absence an empty result instead of a prepare error.
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    sqlite3_bind_text(table.handle, 1, "customers", -1, SQLITE_STATIC);
    const int found = sqlite3_step(table.handle);
    if (found == SQLITE_DONE)
        return {};
    if (found != SQLITE_ROW)
        throw DatabaseError::fromEngine(db);

    std::vector<std::string> tokens;
    Statement pins(db, "SELECT tax_pin FROM customers WHERE tax_pin IS NOT NULL AND tax_pin <> ?");
    sqlite3_bind_text(pins.handle, 1, "", 0, SQLITE_STATIC);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(pins.handle)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(pins.handle, 0));
        tokens.emplace_back(text ? text : "");
    }
    // A read that breaks off midway throws, so a partial list is never returned.
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(db);
    return tokens;
}

} // namespace corvanta
