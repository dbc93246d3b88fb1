/*
 * Runs SQL on the connection and turns the results into values. execute() and eachInteger() share
 * prepareBound(), which compiles one statement and binds its parameters; the statement is
 * finalized before either returns, so none outlives its call. execute() reads the whole result
 * into rows_, which fetchone() and fetchall() then hand out by moving, with next_ marking the
 * first row not yet taken.
 */
#include "database/SqliteCursor.h"

#include "database/SqliteConnection.h"

#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <utility>

namespace corvanta {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
}

// Skips blanks and SQL comments, so that the first keyword can be read.
std::string_view skipBlanksAndComments(std::string_view sql) {
    for (;;) {
        std::size_t i = 0;
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])))
            ++i;
        sql.remove_prefix(i);
        if (sql.starts_with("--")) {
            auto end = sql.find('\n');
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 1);
        } else if (sql.starts_with("/*")) {
            auto end = sql.find("*/", 2);
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 2);
        } else {
            return sql;
        }
    }
}

// The keyword must be given in lower case, as only the SQL side is lowered.
bool startsWithKeyword(std::string_view sql, std::string_view keyword) {
    if (sql.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(sql[i])) != keyword[i])
            return false;
    return true;
}

// The statements that open a transaction implicitly.
bool changesData(std::string_view sql) {
    sql = skipBlanksAndComments(sql);
    for (auto keyword : {"insert", "update", "delete", "replace"})
        if (startsWithKeyword(sql, keyword))
            return true;
    return false;
}

// Trailing semicolons and comments still count as one statement: "; -- done" passes, "; SELECT 1"
// does not.
bool onlyBlanksLeft(std::string_view tail) {
    tail = skipBlanksAndComments(tail);
    while (tail.starts_with(';'))
        tail = skipBlanksAndComments(tail.substr(1));
    return tail.empty();
}

// A value that is no integer, double or string is bound as NULL. SQLITE_TRANSIENT makes the engine
// copy the text, so the caller's string need not outlive the call.
void bind(sqlite3* db, sqlite3_stmt* stmt, int index, const Value& value) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(stmt, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else
        rc = sqlite3_bind_null(stmt, index);
    check(db, rc);
}

Value columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return {};
    default: {
        // Text and blobs both come back as their bytes.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        // The engine gives a null pointer for an empty blob. The length is passed along, so zero
        // bytes inside the data are kept.
        return std::string(data ? data : "", sqlite3_column_bytes(stmt, column));
    }
    }
}

// One statement prepared with its parameters bound; none for blanks or comments alone.
Statement prepareBound(sqlite3* db, std::string_view sql, const std::vector<Value>& params) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail));
    // Owned from here on, so that the throws below finalize it too.
    Statement stmt(raw);
    if (!stmt)
        return stmt;
    if (!onlyBlanksLeft(std::string_view(tail, sql.data() + sql.size() - tail)))
        throw DatabaseError("You can only execute one statement at a time.", SQLITE_MISUSE);
    // The engine would quietly read an unbound parameter as NULL, so a wrong count is refused
    // here.
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size()))
        throw DatabaseError("Incorrect number of bindings supplied. The statement uses " +
                                std::to_string(sqlite3_bind_parameter_count(raw)) +
                                ", and there are " + std::to_string(params.size()) + " supplied.",
                            SQLITE_RANGE);
    // SQLite numbers parameters from 1: params[0] goes to index 1.
    for (std::size_t i = 0; i < params.size(); ++i)
        bind(db, raw, static_cast<int>(i) + 1, params[i]);
    return stmt;
}

} // namespace

SqliteCursor::SqliteCursor(SqliteConnection& connection)
    : connection_(connection) {}

SqliteCursor& SqliteCursor::execute(std::string_view sql, const std::vector<Value>& params) {
    sqlite3* db = connection_.handle();
    columns_.clear();
    rows_.clear();
    next_ = 0;
    rowcount_ = -1;

    // Prepared before BEGIN, so that a syntax error or a wrong parameter count throws without
    // opening a transaction.
    const Statement stmt = prepareBound(db, sql, params);
    if (!stmt)
        return *this; // nothing but blanks or comments
    sqlite3_stmt* raw = stmt.get();

    const bool dml = changesData(sql);
    if (dml && !connection_.inTransaction())
        connection_.executeScript("BEGIN");

    // Read before stepping, so that a query with no rows still has its column names.
    const int columnCount = sqlite3_column_count(raw);
    for (int c = 0; c < columnCount; ++c)
        columns_.emplace_back(sqlite3_column_name(raw, c));

    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        Row row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row.push_back(columnValue(raw, c));
        rows_.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // Rows read before the failure are dropped, so a partial result is never fetched. No
        // rollback is made here; ending the transaction is left to the caller.
        rows_.clear();
        throw DatabaseError::fromEngine(db);
    }
    // sqlite3_changes keeps the count of the last data change, so after a SELECT it would give an
    // old number; rowcount_ then stays -1.
    if (dml)
        rowcount_ = sqlite3_changes(db);
    return *this;
}

// Leaves the rows and column names of the last execute() untouched, and opens no transaction. A
// NULL in the first column arrives as 0.
void SqliteCursor::eachInteger(std::string_view sql, const std::vector<Value>& params,
                               const std::function<void(std::int64_t)>& each) {
    sqlite3* db = connection_.handle();
    const Statement stmt = prepareBound(db, sql, params);
    if (!stmt)
        return;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        each(sqlite3_column_int64(stmt.get(), 0));
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(db);
}

// Starts at next_, as the rows before it were moved out by fetchone(): of 5 rows with 2 fetched,
// the last 3 are returned. A second call gives an empty list.
std::vector<Row> SqliteCursor::fetchall() {
    std::vector<Row> rest(
        std::make_move_iterator(rows_.begin() + static_cast<std::ptrdiff_t>(next_)),
        std::make_move_iterator(rows_.end()));
    rows_.clear();
    next_ = 0;
    return rest;
}

std::optional<Row> SqliteCursor::fetchone() {
    if (next_ >= rows_.size())
        return std::nullopt;
    return std::move(rows_[next_++]);
}

std::int64_t SqliteCursor::lastrowid() const {
    return sqlite3_last_insert_rowid(connection_.handle());
}

} // namespace corvanta
