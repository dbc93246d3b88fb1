/*
 * Keeps a log in SQLite whose rows are chained by SHA-256 hashes, and checks that chain. Appending
 * reads the newest row's hash and the table's id sequence, then stores the new row with that hash
 * and one computed over its own fields. Verifying walks the rows in id order, recomputes the
 * hashes and stops at the first row that does not fit. Both must build the hash input in the same
 * way, or sound rows would fail. The table has to exist before either runs.
 */
#include "database/ChangeRecord.h"

#include "common/Clock.h"
#include "database/SqliteCursor.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace corvanta {

namespace {

// The first row's previous hash.
const std::string NO_HASH(64, '0');

// Placed between single quotes in the trigger's SQL, so it must not contain an apostrophe.
const char* const REFUSED = "The record of changes cannot be altered";

std::string hex(const unsigned char* bytes, unsigned length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(std::size_t{length} * 2);
    for (unsigned i = 0; i < length; ++i) {
        // The high four bits come first: the byte 0x3f gives "3f".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xf];
    }
    return text;
}

std::string dateTimeText(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// The length shows where a field ends: "ab" and "c" give "2:ab1:c", while "a" and "bc" give
// "1:a2:bc".
void addField(std::string& content, const std::string& field) {
    content += std::to_string(field.size());
    content += ':';
    content += field;
}

// Relies on the column order of the SELECT in verify(): id, time, action, details.
RecordedChange changeFrom(const Row& row) {
    return {toInt(row.at(0)), toText(row.at(1)), toText(row.at(2)), toText(row.at(3))};
}

} // namespace

std::string changeHash(const RecordedChange& change, const std::string& previousHash) {
    std::string content;
    // The order of the fields is part of the stored hashes; changing it would make existing rows
    // fail verify().
    for (const auto& field : {std::to_string(change.id), change.recorded_at, change.action,
                              change.details, previousHash})
        addField(content, field);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    if (EVP_Digest(content.data(), content.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1)
        throw std::runtime_error("SHA-256 is not available");
    return hex(digest.data(), length);
}

std::string ChangeRecordCheck::message() const {
    if (intact())
        return "All " + std::to_string(count) + " records are intact.";
    // Without a failed row the reason is already a whole sentence; otherwise it is a clause to be
    // set into the text below.
    if (!failed)
        return reason;
    return "Record " + std::to_string(failed->id) + " fails the check: " + reason +
           ".\nIt holds: " + failed->recorded_at + " · " + failed->action + " · " + failed->details;
}

ChangeRecord::ChangeRecord(SqliteCursor& cursor)
    : cursor_(cursor) {}

void ChangeRecord::createTable() {
    cursor_.execute(R"(CREATE TABLE IF NOT EXISTS change_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recorded_at TEXT NOT NULL,
    action TEXT NOT NULL,
    details TEXT NOT NULL,
    previous_hash TEXT NOT NULL,
    hash TEXT NOT NULL
))");
    for (const char* event : {"UPDATE", "DELETE"})
        cursor_.execute(std::string("CREATE TRIGGER IF NOT EXISTS change_log_no_") + event +
                        " BEFORE " + event + " ON change_log BEGIN SELECT RAISE(ABORT, '" +
                        REFUSED + "'); END");
}

void ChangeRecord::append(const std::string& action, const std::string& details) {
    auto last =
        cursor_.execute("SELECT id, hash FROM change_log ORDER BY id DESC LIMIT 1").fetchone();
    // With AUTOINCREMENT an id is never given twice, so the next one follows the sequence.
    auto sequence =
        cursor_.execute("SELECT seq FROM sqlite_sequence WHERE name = 'change_log'").fetchone();
    // The id is chosen before the insert because the hash covers it. A table that never held a row
    // has no sequence entry and starts at 1.
    RecordedChange change{sequence ? toInt(sequence->at(0)) + 1 : 1, dateTimeText(clock().now()),
                          action, details};
    const std::string previous = last ? toText(last->at(1)) : NO_HASH;
    cursor_.execute("INSERT INTO change_log (id, recorded_at, action, details, previous_hash, "
                    "hash) VALUES (?, ?, ?, ?, ?, ?)",
                    {change.id, change.recorded_at, change.action, change.details, previous,
                     changeHash(change, previous)});
}

ChangeRecordCheck ChangeRecord::verify() {
    ChangeRecordCheck check;
    std::string previous = NO_HASH;
    std::int64_t expectedId = 1;
    cursor_.execute("SELECT id, recorded_at, action, details, previous_hash, hash "
                    "FROM change_log ORDER BY id");
    while (auto row = cursor_.fetchone()) {
        RecordedChange change = changeFrom(*row);
        // Gaps are tested first, since a missing row would also upset the hash comparison. With
        // rows 1, 2 and 5, the third row is met while 3 is expected, and the reason names "3 to
        // 4".
        if (change.id != expectedId)
            check.reason = "the record before it (number " + std::to_string(expectedId) +
                           (change.id - expectedId > 1
                                ? " to " + std::to_string(change.id - 1) + ") are missing"
                                : ") is missing");
        else if (toText(row->at(4)) != previous)
            check.reason = "the record before it was changed";
        else if (toText(row->at(5)) != changeHash(change, toText(row->at(4))))
            check.reason = "its content was changed";
        if (!check.reason.empty()) {
            check.failed = change;
            return check;
        }
        // The next row must repeat this stored hash. A row rewritten together with its own hash
        // therefore passes here, but the row after it fails.
        previous = toText(row->at(5));
        ++check.count;
        ++expectedId;
    }
    auto sequence =
        cursor_.execute("SELECT seq FROM sqlite_sequence WHERE name = 'change_log'").fetchone();
    // Rows missing at the end leave no gap to find, but the sequence remembers the highest id. If
    // it says 10 and the last row is 8, expectedId is 9 and the check fails; with row 10 present
    // it is 11.
    if (sequence && toInt(sequence->at(0)) >= expectedId)
        check.reason =
            "The last records (from number " + std::to_string(expectedId) + ") were removed.";
    return check;
}

} // namespace corvanta
