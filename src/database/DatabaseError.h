#pragma once

#include <stdexcept>
#include <string>

struct sqlite3;

namespace corvanta {

// A failure reported by the database engine, carrying the engine's own message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, int code)
        : std::runtime_error(message)
        , code_(code) {}
    // The failure the connection reported last.
    static DatabaseError fromEngine(sqlite3* db);

    // The engine's (extended) result code.
    int code() const { return code_; }

private:
    int code_;
};

// A stored encrypted field that does not decrypt with the process key (another key file, or
// a damaged value). Its message is empty on purpose: the caller says what the user sees.
class UnreadableField : public std::runtime_error {
public:
    UnreadableField()
        : std::runtime_error("") {}
};

} // namespace corvanta
