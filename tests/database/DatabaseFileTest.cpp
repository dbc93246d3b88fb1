/*
 * Checks that DatabaseFile copies a SQLite file, verifies the copy and reads stored tax pins out
 * of a file. Each test builds its input in a fresh temporary folder through raw sqlite3 calls, so
 * the setup does not depend on the class under test. The results are read back by a second raw
 * connection, or judged by the DatabaseError that comes out.
 */
#include "database/DatabaseFile.h"

#include "database/DatabaseError.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// ASSERT_EQ returns from this helper alone, so after a failed open the calling test still runs on.
void execute(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives the first column of the first row as text, or "(error)" when the query cannot be prepared
// or has no row. Opening read-only keeps a check from creating the file it looks for.
std::string single(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string value = "(error)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Each name has 25 characters, so 2000 of them take 50,000 bytes in the table and as much again in
// the index behind UNIQUE. The damage test needs a file well beyond three pages.
void fillWithRows(const fs::path& file) {
    execute(file, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                  "INSERT INTO items (name) SELECT printf('item %05d with some text', i) FROM n");
}

TEST(DatabaseFile, CopiesAWholeCheckedDatabase) {
    testing::TempDir dir;
    fillWithRows(dir / "live.db");

    DatabaseFile(dir / "live.db").copyTo(dir / "copy.db");

    EXPECT_EQ(single(dir / "copy.db", "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(single(dir / "copy.db", "SELECT COUNT(*) FROM items"), "2000");
    EXPECT_FALSE(fs::exists(dir / "copy.db-journal"));
}

// A database damaged on the disk copies page by page, but the check fails it.
TEST(DatabaseFile, ADamagedDatabaseFailsTheCopysCheck) {
    testing::TempDir dir;
    fillWithRows(dir / "live.db");
    const std::uint64_t pageSize = std::stoull(single(dir / "live.db", "PRAGMA page_size"));
    {
        // Opening for both in and out keeps the existing content; out alone would truncate the
        // file.
        std::fstream file(dir / "live.db", std::ios::in | std::ios::out | std::ios::binary);
        // With pages of 4096 bytes this is offset 12288, the start of the fourth page. The first
        // page with the file header stays whole, so the engine still takes the file for a
        // database.
        file.seekp(static_cast<std::streamoff>(pageSize * 3));
        const std::string garbage(pageSize, '\xa5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    try {
        DatabaseFile(dir / "live.db").copyTo(dir / "copy.db");
        ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("The copy of the database failed its check: "));
    }
}

TEST(DatabaseFile, AFileThatIsNoDatabaseFailsWithTheEnginesMessage) {
    testing::TempDir dir;
    testing::writeFile(dir / "live.db", "not a database the engine can copy");
    try {
        DatabaseFile(dir / "live.db").copyTo(dir / "copy.db");
        ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "file is not a database");
    }
}

TEST(DatabaseFile, OpensNothingThatIsNotThere) {
    testing::TempDir dir;
    // The constructor itself must throw, and must not leave a new empty file behind, which a plain
    // sqlite3_open would do.
    EXPECT_THROW(DatabaseFile(dir / "missing.db"), DatabaseError);
    EXPECT_FALSE(fs::exists(dir / "missing.db"));
}

TEST(DatabaseFile, GivesTheStoredTaxPinsOnly) {
    testing::TempDir dir;
    // The NULL and the empty pin must both be skipped, while the other two keep their order.
    execute(dir / "store.db", "CREATE TABLE customers (id INTEGER PRIMARY KEY, tax_pin TEXT);"
                              "INSERT INTO customers (tax_pin) VALUES ('token one'), (NULL), (''),"
                              "('token two')");
    EXPECT_EQ(DatabaseFile(dir / "store.db").taxPinTokens(),
              (std::vector<std::string>{"token one", "token two"}));

    execute(dir / "other.db", "CREATE TABLE settings (key TEXT)");
    EXPECT_TRUE(DatabaseFile(dir / "other.db").taxPinTokens().empty());
}

} // namespace
} // namespace corvanta
