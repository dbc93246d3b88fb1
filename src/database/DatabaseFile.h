#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace corvanta {

// A database file opened read-only as it is: nothing is created, upgraded or written, so it
// may be a file in use by another copy of the program or one a restore has not put in place.
class DatabaseFile {
public:
    // Throws DatabaseError when the file cannot be opened.
    explicit DatabaseFile(const std::filesystem::path& file);

    // Writes a consistent snapshot of the database into `copy` (new or empty) through
    // SQLite's online backup, which reads it inside one read transaction while other
    // connections may be writing, and checks the copy with PRAGMA quick_check. Throws
    // DatabaseError with the engine's message, or naming the check's first finding.
    void copyTo(const std::filesystem::path& copy) const;

    // The tax PINs as stored (tokens), leaving out empty ones; none when the file has no
    // customers table. Throws DatabaseError when it cannot be read.
    std::vector<std::string> taxPinTokens() const;

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
};

} // namespace corvanta
