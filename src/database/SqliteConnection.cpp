/*
 * Opens an SQLite file and owns its handle from the constructor until close(), which the
 * destructor also calls. After opening, the methods that talk to the engine take the handle from
 * handle(), so using a closed connection throws. commit() and rollback() do nothing when no
 * transaction is open.
 */
#include "database/SqliteConnection.h"

#include "common/PathText.h"

#include <sqlite3.h>

#include <string>

namespace corvanta {

namespace {
constexpr int busyTimeoutMs = 5000;
} // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(utf8Text(file).c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Built before the close, as the message text belongs to the handle. db_ can be null here
        // when the engine had no memory for one.
        DatabaseError error(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc),
                            db_ ? sqlite3_extended_errcode(db_) : rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    close();
}

void SqliteConnection::commit() {
    if (inTransaction())
        executeScript("COMMIT");
}

void SqliteConnection::rollback() {
    if (inTransaction())
        executeScript("ROLLBACK");
}

void SqliteConnection::close() {
    // Closing rolls back whatever is still open; the cursor keeps no statement handle.
    if (db_)
        sqlite3_close_v2(db_);
    // Lets close() be called twice and makes handle() throw from now on.
    db_ = nullptr;
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(handle()) == 0;
}

void SqliteConnection::executeScript(std::string_view sql) {
    sqlite3* db = handle();
    // sqlite3_exec needs a terminating zero, which a string_view need not have.
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        DatabaseError error(message ? message : sqlite3_errmsg(db), sqlite3_extended_errcode(db));
        sqlite3_free(message);
        throw error;
    }
}

sqlite3* SqliteConnection::handle() const {
    if (!db_)
        throw DatabaseError("Cannot operate on a closed database.", SQLITE_MISUSE);
    return db_;
}

} // namespace corvanta
