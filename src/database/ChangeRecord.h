#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanta {

class SqliteCursor;

// One row of the record of changes as it is stored.
struct RecordedChange {
    std::int64_t id = 0;
    std::string recorded_at; // "YYYY-MM-DD HH:MM:SS", local time
    std::string action;      // "Document issued", "Status changed", ...
    std::string details;     // what the change held, in words
};

// The outcome of re-computing the chain: how many rows it holds and, when one fails, the
// first that does, why, and what it held.
struct ChangeRecordCheck {
    std::int64_t count = 0;
    std::optional<RecordedChange> failed;
    std::string reason;

    bool intact() const { return !failed && reason.empty(); }
    // "All {n} records are intact." or the first failure in words.
    std::string message() const;
};

// The append-only record of changes. Every row carries a SHA-256 over its own content and
// the previous row's hash, so that a row changed or removed with the triggers dropped (by
// another tool) breaks the chain at that row. Rows are appended inside the caller's
// transaction, so a change and its row are committed together or not at all.
class ChangeRecord {
public:
    explicit ChangeRecord(SqliteCursor& cursor);

    // The table and the triggers that refuse UPDATE and DELETE on it.
    void createTable();
    void append(const std::string& action, const std::string& details);
    ChangeRecordCheck verify();

private:
    SqliteCursor& cursor_;
};

// The hash stored with a row: SHA-256, in lower-case hex, over the row's fields and the
// previous row's hash, each field length-prefixed so that no two rows hash alike.
std::string changeHash(const RecordedChange& change, const std::string& previousHash);

} // namespace corvanta
