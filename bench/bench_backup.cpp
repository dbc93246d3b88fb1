// Backing up and restoring a data folder whose database is 70 MB beside 30 branding pictures
// of 1 MiB, and, for comparison in the same run, the same folder archived by the Info-ZIP
// command `zip -r -6` (zlib's default level, as the backup uses) and extracted by `unzip`.
// The backup compresses on several threads, so wall time counts.
// Run: build/bench/bench_backup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "backup/BackupManager.h"

#include "support/CaptureStdout.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace corvanta;

// In binary megabytes, 73,400,320 bytes, and a lower bound: writeDatabase stops at the first full
// batch of rows beyond it.
constexpr std::uintmax_t DATABASE_BYTES = 70u * 1024 * 1024;
constexpr int PICTURES = 30;
constexpr std::size_t PICTURE_BYTES = 1024 * 1024;

// Accepts the results of a finished call: SQLITE_OK from open, prepare and exec, SQLITE_DONE from
// stepping an insert. The message is read from the connection, so db must be the one the failed
// call used.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Line items with wordy descriptions and prices, and now and then a stored image blob, so
// that the file compresses like a real store rather than like zeros or noise.
void writeDatabase(const fs::path& file) {
    static const std::array<const char*, 12> words = {"Office", "chair",    "A4",    "paper",
                                                      "ream",   "Delivery", "ink",   "toner",
                                                      "repair", "desk",     "cable", "consulting"};
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db);
    // The BEGIN at the end leaves a transaction open for the first batch of rows; committing each
    // row by itself would make building the file far slower.
    check(sqlite3_exec(db,
                       "CREATE TABLE line_items (id INTEGER PRIMARY KEY, document_id INTEGER,"
                       " description TEXT, quantity REAL, unit_price REAL, total REAL, note BLOB);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO line_items VALUES (NULL, ?, ?, ?, ?, ?, ?)", -1,
                             &insert, nullptr),
          db);
    // The fixed seed gives the same rows in every run, so that archive sizes and times can be
    // compared between runs.
    std::mt19937 random(42);
    // Goes on while the file is too small or a batch is unfinished, so the row count is a multiple
    // of 10,000. If the file passes the limit at row 24,000, rows are still added up to 30,000,
    // where the last batch has just been committed.
    for (int row = 0; fs::file_size(file) < DATABASE_BYTES || row % 10000 != 0; ++row) {
        std::string description;
        for (int w = 0; w < 6; ++w)
            description += std::string(words[random() % words.size()]) + ' ';
        description += std::to_string(random() % 100000);
        double quantity = 1 + random() % 20;
        double price = (random() % 100000) / 100.0;
        // Every tenth row carries 400 random bytes; the others get an empty blob.
        std::string note(row % 10 == 0 ? 400 : 0, '\0');
        for (auto& byte : note)
            byte = static_cast<char>(random());
        sqlite3_bind_int(insert, 1, row / 5);
        sqlite3_bind_text(insert, 2, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, quantity);
        sqlite3_bind_double(insert, 4, price);
        sqlite3_bind_double(insert, 5, quantity * price);
        // SQLITE_STATIC makes SQLite read the bytes in place, which works because note lives until
        // after the step below. The description is copied instead.
        sqlite3_bind_blob(insert, 6, note.data(), static_cast<int>(note.size()), SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        // Makes the statement ready for the next row. The bindings outlast a reset, but all six
        // are set again before the next step.
        sqlite3_reset(insert);
        // Ends the batch and opens the next one at once. The transaction opened after the last
        // batch is still empty when the COMMIT behind the loop closes it.
        if (row % 10000 == 9999)
            check(sqlite3_exec(db, "COMMIT; BEGIN;", nullptr, nullptr, nullptr), db);
    }
    // Must come before the close, which refuses a connection that still has prepared statements.
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Runs of repeated bytes between random ones: compresses about as well as a PNG's rows.
void writePicture(const fs::path& file, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(PICTURE_BYTES, '\0');
    char previous = 0;
    for (auto& byte : bytes) {
        // One byte in four on average draws a new value and the others repeat the one before, so
        // runs are about four bytes long.
        if (random() % 4 == 0)
            previous = static_cast<char>(random());
        byte = previous;
    }
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its size is read later.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The source folder and everything made from it, side by side in one temporary directory. The
// archives and extracted copies lie outside appDir, so they neither become part of a later backup
// nor count in bytes. dir must stay the first member, since the other paths are built from it.
struct DataFolder {
    testing::TempDir dir;
    fs::path appDir = dir / "Corvanta";
    fs::path archive = dir / "backup.zip";
    fs::path zipArchive = dir / "zip-command.zip";
    fs::path restoreDir = dir / "Restored";
    fs::path unzipDir = dir / "Unzipped";
    std::uintmax_t bytes = 0;

    DataFolder() {
        fs::create_directories(appDir / "assets");
        writeDatabase(appDir / "Corvanta.db");
        std::ofstream(appDir / "secret.key") << "k9W4TlU6C7d1i5z3vW4fV2pT5b1tIm1qA8e5f7Nn6tV=";
        for (int i = 0; i < PICTURES; ++i)
            writePicture(appDir / "assets" / ("picture_" + std::to_string(i) + ".png"),
                         static_cast<unsigned>(i));
        // Adds up the uncompressed sizes once all files are written; the benchmarks report their
        // throughput against this sum.
        for (const auto& entry : fs::recursive_directory_iterator(appDir))
            if (entry.is_regular_file())
                bytes += entry.file_size();
    }
};

// Built by whichever benchmark asks first, ahead of its timed loop, then shared by the rest, so
// that all work on the same files and an archive made by one can serve another.
DataFolder& dataFolder() {
    static DataFolder folder;
    return folder;
}

// Queues the archive's path as the answer to the file question, one for each backup, and returns
// whether the backup succeeded.
bool backUp(testing::ScriptedServices& services, const DataFolder& data) {
    services.fileAnswers.push_back(data.archive);
    testing::CaptureStdout quiet;
    return BackupManager(data.appDir).create_backup();
}

void BM_CreateBackup(benchmark::State& state) {
    DataFolder& data = dataFolder();
    testing::ScriptedServices services;
    for (auto _ : state)
        if (!backUp(services, data))
            state.SkipWithError("backup failed");
    // Counts the data read, not the archive written, so the rate does not depend on how well the
    // data compresses.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes));
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(data.archive)) / 1e6;
}
BENCHMARK(BM_CreateBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same members in the same order, from inside the data folder as the backup names them.
void BM_ZipCommandLevel6(benchmark::State& state) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0) {
        state.SkipWithError("the zip command is not installed");
        return;
    }
    DataFolder& data = dataFolder();
    // The cd takes place in the child shell, so the benchmark's own working directory stays as it
    // is.
    const std::string command = "cd '" + data.appDir.string() + "' && zip -r -6 -q '" +
                                data.zipArchive.string() + "' Corvanta.db secret.key assets";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(data.zipArchive); // zip would update an archive already there
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes));
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(data.zipArchive)) / 1e6;
}
// Wall time is essential here: the work is done in a child process, whose processor time does not
// count as the benchmark's own.
BENCHMARK(BM_ZipCommandLevel6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreBackup(benchmark::State& state) {
    DataFolder& data = dataFolder();
    testing::ScriptedServices services;
    // With a filter this benchmark may run without BM_CreateBackup before it, so the archive is
    // made here, outside the timed loop.
    if (!fs::exists(data.archive))
        backUp(services, data);
    for (auto _ : state) {
        // Each restore uses up one confirmation and one file answer, so both are queued again in
        // every round.
        services.yesNoAnswers.push_back(true);
        services.fileAnswers.push_back(data.archive);
        testing::CaptureStdout quiet;
        try {
            BackupManager(data.restoreDir).restore_backup();
            // Reached when restore_backup returns normally, which means that it did not get as far
            // as ending the process.
            state.SkipWithError("restore failed");
        } catch (const testing::ProcessExit&) {
            // a successful restore ends the process
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes));
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the restore does with the archive, done by Info-ZIP's `unzip` for comparison.
void BM_UnzipCommand(benchmark::State& state) {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
        state.SkipWithError("the unzip command is not installed");
        return;
    }
    DataFolder& data = dataFolder();
    testing::ScriptedServices services;
    // Extracts the archive made by the backup, not the one from the zip command, so that both
    // restores read the same file.
    if (!fs::exists(data.archive))
        backUp(services, data);
    const std::string command =
        "unzip -q -o '" + data.archive.string() + "' -d '" + data.unzipDir.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        // Every round extracts into a folder that does not exist yet; clearing the previous copy
        // is kept out of the time.
        fs::remove_all(data.unzipDir);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes));
}
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
