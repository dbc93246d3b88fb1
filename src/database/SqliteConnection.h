#pragma once

#include "database/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace corvanta {

// A failure reported by the database engine, carrying the engine's own message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code)
        : std::runtime_error(message)
        , code_(code) {}
    // The engine's (extended) result code.
    int code() const { return code_; }

private:
    int code_;
};

// One open connection to an SQLite 3 database file (RAII).
//
// Like Python's sqlite3 module, a data-changing statement (INSERT, UPDATE, DELETE, REPLACE)
// opens a transaction implicitly when none is open; commit() ends it. Closing or destroying
// the connection rolls back whatever was not committed.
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

// The connection's statement cursor, modelled on the DB-API cursor: execute a statement
// with bound parameters, then fetch its rows and read its column names.
class SqliteCursor {
public:
    explicit SqliteCursor(SqliteConnection& connection);

    // Prepares, binds (parameters are ?-placeholders, in order) and runs one statement
    // to completion; its rows wait for fetchall/fetchone. Throws DatabaseError.
    SqliteCursor& execute(std::string_view sql, const std::vector<Value>& params = {});

    // The rows not yet fetched.
    std::vector<Row> fetchall();
    // The next row, or an empty optional when none is left.
    std::optional<Row> fetchone();

    // The column names of the last statement, in order; empty when it gave no columns.
    const std::vector<std::string>& description() const { return columns_; }
    // The rowid of the last inserted row on the connection.
    std::int64_t lastrowid() const;
    // Rows changed by the last INSERT, UPDATE, DELETE or REPLACE; -1 after other statements.
    int rowcount() const { return rowcount_; }

private:
    SqliteConnection& connection_;
    std::vector<std::string> columns_;
    std::vector<Row> rows_;
    std::size_t next_ = 0;
    int rowcount_ = -1;
};

} // namespace corvanta
