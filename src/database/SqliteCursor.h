#pragma once

#include "database/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

class SqliteConnection;

// The connection's statement cursor: runs one statement at a time with bound parameters and
// holds its rows, to be fetched one by one or all at once, and its column names.
class SqliteCursor {
public:
    explicit SqliteCursor(SqliteConnection& connection);

    // Prepares, binds (parameters are ?-placeholders, in order) and runs one statement
    // to completion; its rows wait for fetchall/fetchone. Throws DatabaseError.
    SqliteCursor& execute(std::string_view sql, const std::vector<Value>& params = {});

    // Runs one query with its parameters bound and hands the first column of each row, an
    // integer, to `each` as the engine steps: for results of many ids, where a row of values
    // per id would cost more than the search itself. Holds no rows. Throws DatabaseError.
    void eachInteger(std::string_view sql, const std::vector<Value>& params,
                     const std::function<void(std::int64_t)>& each);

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
