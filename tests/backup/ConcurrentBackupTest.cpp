// Backups taken while another copy of the program saves documents into the same database:
// every archive must hold a whole database, the state after some number of those saves.
#ifndef _WIN32

#include "backup/BackupManager.h"

#include "TestArchive.h"
#include "support/CaptureStdout.h"
#include "support/FileContents.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// The path is handed to a shell, so single quotes keep one with spaces together as one argument.
// The path itself must hold no single quote, which would end the quoting early.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The helper's output lines: the numbers of the documents it saved, in order.
std::vector<std::string> runWriter(const fs::path& appDir, int count) {
    const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const std::string command = quoted(SAVE_DOCUMENTS_HELPER) + " " + quoted(appDir) + " " +
                                quoted(appDir / "Corvanta.db") + " " + std::to_string(count) + " " +
                                std::to_string(start.count());
    std::vector<std::string> lines;
    // A pipe that can't be opened gives an empty list, which the size checks in the test turn into
    // a failure.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    std::string line;
    // `c` is an int so that EOF stays distinct from the byte 0xFF. A line counts once its newline
    // has arrived; text left over without one when the output ends is dropped.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    // pclose waits for the helper to end, so no save is still running once this function returns.
    pclose(pipe);
    return lines;
}

// Owns one SQLite connection for the length of a scope. Copying is deleted because two owners
// would close the same handle.
class Database {
public:
    explicit Database(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A failed ASSERT returns from this method alone: the test is marked as failed, but the caller
    // carries on with its next statement.
    void exec(const std::string& sql) const {
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    // Returns the first column of each row as text, with NULL as an empty string. Errors become
    // entries in the list, so a comparison with the expected values fails and shows SQLite's own
    // message.
    std::vector<std::string> column(const std::string& sql) const {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return {"error: " + std::string(sqlite3_errmsg(db_))};
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        // The loop stops at any code but SQLITE_ROW, and SQLITE_DONE alone means that all rows
        // were read. A read that breaks off halfway keeps its rows and gains an error entry.
        if (rc != SQLITE_DONE)
            values.push_back("error: " + std::string(sqlite3_errmsg(db_)));
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};

// Whole pages of the database change while an archive reads it: a few megabytes of earlier
// documents beside the writer's new ones.
void addEarlierDocuments(const fs::path& database) {
    Database db(database);
    // One transaction around all 8000 inserts; without it each insert would be committed by
    // itself, which is far slower.
    db.exec("BEGIN");
    for (int i = 0; i < 4000; ++i) {
        db.exec("INSERT INTO invoices (invoice_number, document_type, date_created, status) "
                "VALUES ('EARLIER-" +
                std::to_string(i) + "', 'Invoice', '2024-01-01', 'Paid')");
        // last_insert_rowid() is the invoice inserted just above, so the two statements must stay
        // in this order. 4000 items with 900 letters each make about 3.6 MB.
        db.exec("INSERT INTO invoice_items (invoice_id, product_name, quantity, unit_price) "
                "VALUES (last_insert_rowid(), '" +
                std::string(900, 'a' + static_cast<char>(i % 26)) + "', 1, 1)");
    }
    db.exec("COMMIT");
}

TEST(ConcurrentBackup, EveryArchiveHoldsAWholeDatabaseOfTheSavesAcknowledgedSoFar) {
    testing::TempDir root;
    const fs::path appDir = root / "Corvanta";
    std::vector<std::string> acknowledged = runWriter(appDir, 1); // makes the tables
    ASSERT_EQ(acknowledged.size(), 1u);
    addEarlierDocuments(appDir / "Corvanta.db");

    // Atomic because the writer thread clears it while the loop below polls it. `saved` has no
    // such protection and may be read only after the join.
    std::atomic<bool> writing{true};
    std::vector<std::string> saved;
    std::thread writer([&] {
        saved = runWriter(appDir, 200);
        writing = false;
    });
    std::vector<fs::path> archives;
    {
        testing::ScriptedServices services;
        testing::CaptureStdout quiet;
        // Runs for as long as the writer does, and on to three archives if the writer finishes
        // early. A failed backup takes its path off the list again: after two successes the next
        // try is backup-2.zip, and so is the one after it if that fails.
        while (writing || archives.size() < 3) {
            archives.push_back(root / ("backup-" + std::to_string(archives.size()) + ".zip"));
            services.fileAnswers.push_back(archives.back());
            if (!BackupManager(appDir).create_backup())
                archives.pop_back();
        }
    }
    // No ASSERT may stand between the start of the thread and this join: it would return with the
    // thread still joinable, and its destructor would then end the process.
    writer.join();
    acknowledged.insert(acknowledged.end(), saved.begin(), saved.end());
    ASSERT_EQ(acknowledged.size(), 201u) << "every save of the writer succeeded";

    ASSERT_GE(archives.size(), 3u);
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        const auto members = testing::readTestArchive(archive);
        ASSERT_FALSE(members.empty());
        ASSERT_EQ(members[0].name, "Corvanta.db");
        const fs::path copy = root / "archived.db";
        testing::writeFile(copy, members[0].content);
        std::vector<std::string> numbers;
        {
            // The inner scope closes the connection before the copy is removed; the next archive
            // is unpacked under the same name.
            Database db(copy);
            EXPECT_EQ(db.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
            // These rows were committed before the first backup began, so each archive must hold
            // all 4000, whatever the writer was doing.
            EXPECT_EQ(db.column("SELECT COUNT(*) FROM invoices WHERE invoice_number LIKE "
                                "'EARLIER-%'"),
                      std::vector<std::string>{"4000"});
            numbers = db.column("SELECT invoice_number FROM invoices WHERE invoice_number NOT "
                                "LIKE 'EARLIER-%' ORDER BY id");
        }
        // Keeps the iterator arithmetic below inside `acknowledged`.
        ASSERT_LE(numbers.size(), acknowledged.size());
        // An archive with 57 of the writer's documents must hold exactly the first 57 numbers the
        // helper printed. A gap, a swap or an unknown number fails.
        EXPECT_EQ(numbers, std::vector<std::string>(
                               acknowledged.begin(),
                               acknowledged.begin() + static_cast<std::ptrdiff_t>(numbers.size())))
            << "the documents saved up to some moment, in order";
        fs::remove(copy);
    }
}

} // namespace
} // namespace corvanta

#endif
