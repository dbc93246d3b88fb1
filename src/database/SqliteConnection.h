#pragma once

#include "database/DatabaseError.h"
#include "database/SqliteCursor.h"

#include <filesystem>
#include <string_view>

struct sqlite3;

namespace corvanta {

// One open connection to an SQLite 3 database file (RAII).
//
// A data-changing statement (INSERT, UPDATE, DELETE, REPLACE) opens a transaction when none is
// open, so the statements of one store operation commit together; commit() ends it. Closing or
// destroying the connection rolls back whatever was not committed.
class SqliteConnection {
public:
    // Opens or creates the file, with a 5-second wait for locks held by other connections.
    // The connection is serialized, so it may be used from other threads as well.
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void commit();
    void rollback();
    void close();
    bool isOpen() const { return db_ != nullptr; }
    bool inTransaction() const;

    // Runs statements without parameters or results (schema changes).
    void executeScript(std::string_view sql);

    // The raw handle; throws DatabaseError when closed.
    sqlite3* handle() const;

private:
    sqlite3* db_ = nullptr;
};

} // namespace corvanta
