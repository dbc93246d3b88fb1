/*
 * Runs backups and restores against a temporary folder and compares the printed lines, the message
 * boxes, the archive's members and the bytes left on disk with what is expected. The fixture's
 * `backup` and `restore` queue the scripted answers first, then construct a manager, run it and
 * hand back its result with the captured output. A restore that goes through ends in a thrown
 * ProcessExit, so its outcome is either a returned value or an exit status. Tests that must show
 * that nothing changed take a `snapshot` before the run and compare it afterwards. Databases are
 * written and read with SQLite directly, and two tests drive ZipArchive without a manager.
 */
#include "backup/BackupManager.h"
#include "backup/ZipArchive.h"
#include "common/Platform.h"
#include "database/Fernet.h"

#include "TestArchive.h"
#include "support/CaptureStdout.h"
#include "support/FileContents.h"
#include "support/FileMode.h"
#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif
#include "support/FixedClock.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::ArchivedMember;
#ifndef _WIN32
using testing::FileSizeLimit;
#endif
using testing::CaptureStderr;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::randomBytes;
using testing::readFile;
using ::testing::StartsWith;
using testing::TestMember;
using testing::writeFile;

// Compared in full with the question box, so a change of wording or of a line break there must be
// made here too.
const char* const CONFIRM_TEXT =
    "⚠️ WARNING: This will overwrite ALL current data!\n\nBackup files include:\n- Database\n"
    "- Encryption keys\n- Settings\n\nContinue?";
const char* const RESTORED_TEXT =
    "✅ Data restored successfully!\n\nCorvanta will now start again on the restored data.";

// Text that compresses like a database, with stretches of noise like stored images.
std::string wordsAndNoise(std::size_t size) {
    static const char* const words[] = {"invoice ", "Consulting ", "paper ", "toner ", "42 "};
    // The fixed seed gives the same bytes for the same size, so a test can call the function again
    // for its expected value instead of keeping the first result.
    std::mt19937 generator(3);
    std::string bytes;
    while (bytes.size() < size) {
        bytes += words[generator() % 5];
        // About one word in ten is followed by 200 to 399 bytes of noise.
        if (generator() % 10 == 0)
            for (auto n = 200 + generator() % 200; n > 0; --n)
                bytes += static_cast<char>(generator());
    }
    // The last word or noise run can pass the wanted size, so the excess is cut. For size 0 the
    // loop is not entered and the result is empty.
    bytes.resize(size);
    return bytes;
}

// A real database holding `payload` in a table of its own: a backup archives a snapshot
// made by the database engine, so the database must be one.
void writeDatabase(const fs::path& file, const std::string& payload) {
    fs::create_directories(file.parent_path());
    // CREATE TABLE below would fail on a database that already has the table, and on a plain text
    // file a test had put at this path.
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The BEGIN stays open after this call, so all inserts below share one transaction until the
    // COMMIT.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE payload (part BLOB); BEGIN", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The payload is stored in rows of up to 65536 bytes: 300000 bytes give five rows, the last
    // one with 37856.
    constexpr std::size_t PART = 1 << 16;
    // The test for 0 lets an empty payload in once, so its table still gets one empty row.
    for (std::size_t at = 0; at < payload.size() || at == 0; at += PART) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO payload VALUES (?)", -1, &insert, nullptr);
        const std::string part = payload.substr(at, PART);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on how
        // long `part` lives.
        sqlite3_bind_blob(insert, 1, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        if (payload.empty())
            break;
    }
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The payload of a database written by writeDatabase; "<no database>" when it is none.
std::string payloadOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string payload;
    // Opened read-only, a missing file is not created as an empty database by the check itself.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        // SQLite does not read the file's content on opening; a file that is no database is found
        // out here, when the table is first looked up.
        if (sqlite3_prepare_v2(db, "SELECT part FROM payload ORDER BY rowid", -1, &select,
                               nullptr) != SQLITE_OK)
            payload = "<no database>";
        // After a failed prepare `select` is null and the loop is skipped. The order by rowid
        // joins the parts as writeDatabase cut them.
        while (select && sqlite3_step(select) == SQLITE_ROW)
            payload.append(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                           static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        sqlite3_finalize(select);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return payload;
}

// The same for a database held as bytes, such as an archive member's content.
std::string payloadOfBytes(const fs::path& scratch, const std::string& bytes) {
    // SQLite opens a path, not a string, so the bytes go through a file. `scratch` is overwritten
    // and then deleted, so it must not name a file the test still needs.
    writeFile(scratch, bytes);
    std::string payload = payloadOf(scratch);
    fs::remove(scratch);
    return payload;
}

// The command's exit status and standard output.
std::pair<int, std::string> runCommand(const std::string& command) {
    // The command goes through the shell, so the caller must quote its paths. Only standard output
    // is collected; a pipe that cannot be opened gives status -1.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, {}};
    std::string output;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose waits for the command to end, so the output has to be drained before it. Its value is
    // a wait status, which is 0 for a command that exited with 0.
    return {pclose(pipe), output};
}

// Bits 1 and 2 of a DEFLATE member's general purpose flags tell the level it was made with.
constexpr std::uint16_t DEFLATE_LEVEL_FLAGS = 0x0006;

// File times may count from another epoch and in finer steps than the system clock, so the value
// is moved to the system clock and cast to its duration, the one to_time_t accepts.
std::time_t toTimeT(fs::file_time_type t) {
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(t)));
}

// The inverse of toTimeT for whole seconds, so a time set here reads back as the same number.
void setModified(const fs::path& file, std::time_t when) {
    auto sys = std::chrono::system_clock::from_time_t(when);
    fs::last_write_time(file, std::chrono::file_clock::from_sys(sys));
}

// Keeps the archive's order, so comparing the names with ElementsAre checks the order of the
// members as well.
std::vector<std::string> namesOf(const std::vector<ArchivedMember>& members) {
    std::vector<std::string> names;
    for (const auto& m : members)
        names.push_back(m.name);
    return names;
}

// What one backup left to look at: `lines` is standard output and `trace` standard error.
struct BackupRun {
    bool result = false;
    std::vector<std::string> lines;
    std::string trace;
};

// `restore` fills exactly one of the two optionals: `returned` when the manager came back to its
// caller, `exitStatus` when it ended the process.
struct RestoreRun {
    std::optional<bool> returned;
    std::optional<int> exitStatus;
    std::vector<std::string> lines;
    std::string trace;
};

// `root` must stay declared before the two paths, which are built from it when the fixture is
// constructed. Archives lie outside the data folder but below the same root, so `snapshot` covers
// both.
class BackupManagerTest : public ::testing::Test {
protected:
    testing::TempDir root;
    fs::path appDir = root / "Corvanta";
    fs::path archives = root / "archives";
    // Takes the answers queued for questions and file dialogs, and records the messages, dialogs,
    // progress runs and restarts that the tests look at.
    testing::ScriptedServices services;
    testing::FixedClock clock;

    // The data folder is not made here: it appears with the first file a test puts there or when a
    // manager is constructed.
    void SetUp() override { fs::create_directories(archives); }

    void put(const std::string& relative, const std::string& content) {
        writeFile(appDir / relative, content);
    }
    // Replaces whatever is at that path with a real database, so a time set on the earlier file
    // has to be set again.
    void putDatabase(const std::string& payload) { writeDatabase(appDir / "Corvanta.db", payload); }

    // An empty answer stands for a cancelled save dialog. The answer is queued before the run
    // because the dialog asks for it inside create_backup.
    BackupRun backup(std::optional<fs::path> answer) {
        services.fileAnswers.push_back(answer);
        BackupRun run;
        // Capturing starts before the manager is constructed, because its constructor prints the
        // directory line that tests expect first in `lines`.
        testing::CaptureStdout out;
        CaptureStderr err;
        BackupManager manager(appDir);
        run.result = manager.create_backup();
        run.lines = out.lines();
        run.trace = err.text();
        return run;
    }

    // Queues one answer to the confirmation and one to the file dialog. With `confirm` false the
    // dialog is not reached and the path stays unused. A test that expects a second question
    // queues its answers before calling this, in the order the questions come.
    RestoreRun restore(std::optional<fs::path> answer, bool confirm = true) {
        services.yesNoAnswers.push_back(confirm);
        services.fileAnswers.push_back(answer);
        RestoreRun run;
        testing::CaptureStdout out;
        CaptureStderr err;
        BackupManager manager(appDir);
        try {
            run.returned = manager.restore_backup();
        } catch (const testing::ProcessExit& exit) {
            // Ending the process reaches the test as an exception, so the test program survives it
            // and can check the status.
            run.exitStatus = exit.status;
        }
        run.lines = out.lines();
        run.trace = err.text();
        return run;
    }

    // Writes the members as given, so a test can use names, modes and kinds that a backup would
    // not produce. The file name is the same each time, so a second call in one test replaces the
    // first archive.
    RestoreRun restoreMembers(const std::vector<TestMember>& members) {
        fs::path archive = archives / "members.zip";
        testing::writeTestArchive(archive, members);
        return restore(archive);
    }

    // Every file (with its content) and folder under the temporary root.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
            // Names are relative to the root with forward slashes, so keys look like
            // "Corvanta/secret.key" and "archives/members.zip".
            auto name = entry.path().lexically_relative(root.path()).generic_string();
            // Two snapshots compare names and contents, not modes or times. A link to a folder is
            // listed as a folder but not entered.
            entries[name] = entry.is_directory() ? "<folder>" : readFile(entry.path());
        }
        return entries;
    }

    // The manager's constructor prints this line, so it comes first whatever the run does
    // afterwards.
    std::string directoryLine() const { return "📁 Backup directory: " + appDir.string(); }
};

// --- backup ---

TEST_F(BackupManagerTest, WithoutAssetsTakesDatabaseAndKeyAndSaysAssetsAreSkipped) {
    // The printed lines and the members follow one fixed order: database, key, assets.
    putDatabase("database");
    put("secret.key", "key");
    fs::path archive = archives / "backup.zip";

    BackupRun run = backup(archive);

    EXPECT_TRUE(run.result);
    EXPECT_THAT(run.lines,
                ElementsAre(directoryLine(), "✅ Backed up: Corvanta.db", "✅ Backed up: secret.key",
                            "⚠️ Skipped (not found): assets"));
    EXPECT_THAT(namesOf(testing::readTestArchive(archive)),
                ElementsAre("Corvanta.db", "secret.key"));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "info");
    EXPECT_EQ(services.messages[0].title, "Backup Successful");
    EXPECT_EQ(services.messages[0].text,
              "✅ Backup saved successfully!\n\n📁 Location: " + archive.string());
}

TEST_F(BackupManagerTest, SaveDialogSuggestsATimestampedZipName) {
    // Single-digit values show the zero padding: 5 March, 14:07:09 becomes 2024-03-05_14-07-09.
    clock.set({2024, 3, 5, 14, 7, 9});
    // Cancelling is enough here, since the dialog's options are recorded even when no path is
    // chosen.
    backup(std::nullopt);

    ASSERT_EQ(services.dialogs.size(), 1u);
    const auto& dialog = services.dialogs[0];
    EXPECT_EQ(dialog.kind, "save");
    EXPECT_EQ(dialog.options.title, "Save Backup");
    EXPECT_EQ(dialog.options.defaultExtension, ".zip");
    EXPECT_EQ(dialog.options.initialFileName, "Corvanta_Backup_2024-03-05_14-07-09.zip");
    ASSERT_EQ(dialog.options.fileTypes.size(), 1u);
    EXPECT_EQ(dialog.options.fileTypes[0].description, "ZIP Files");
    EXPECT_EQ(dialog.options.fileTypes[0].pattern, "*.zip");
}

// The one line left is the constructor's. No error box appears either, so cancelling is kept apart
// from failing.
TEST_F(BackupManagerTest, CancellingTheSaveDialogWritesNothingAndSaysNothing) {
    put("Corvanta.db", "database");

    BackupRun run = backup(std::nullopt);

    EXPECT_FALSE(run.result);
    EXPECT_THAT(run.lines, ElementsAre(directoryLine()));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(fs::is_empty(archives));
}

// An empty folder differs from a missing one: it exists, so there is no "not found" line, and it
// holds no file, so there is no member.
TEST_F(BackupManagerTest, EmptyAssetsFolderGivesNoMemberAndNoLine) {
    putDatabase("database");
    fs::create_directories(appDir / "assets");
    fs::path archive = archives / "backup.zip";

    BackupRun run = backup(archive);

    EXPECT_THAT(run.lines, ElementsAre(directoryLine(), "✅ Backed up: Corvanta.db",
                                       "⚠️ Skipped (not found): secret.key"));
    EXPECT_THAT(namesOf(testing::readTestArchive(archive)), ElementsAre("Corvanta.db"));
}

TEST_F(BackupManagerTest, AssetsAreWalkedTopDownWithSlashNamesDeflatedAndDated) {
    // The database and the key come first. Within a folder its own files come before its
    // subfolders, each group sorted by name, so z.png precedes b/logo.jpg.
    const std::vector<std::string> expectedOrder = {
        "Corvanta.db",       "secret.key",          "assets/a.png",      "assets/z.png",
        "assets/b/logo.jpg", "assets/sub/file.png", "assets/sub/x/y.png"};
    std::time_t when = 1709647630; // an even second: ZIP dates count in steps of two
    for (std::size_t i = 0; i < expectedOrder.size(); ++i) {
        put(expectedOrder[i], "content of " + expectedOrder[i]);
        // Each file is two seconds later than the one before, so a date given to the wrong member
        // would show.
        setModified(appDir / expectedOrder[i], when + 2 * static_cast<std::time_t>(i));
    }
    putDatabase(randomBytes(10000)); // incompressible data is deflated too
    // Writing the real database gave the file a new time. The member must carry the date of the
    // database in the data folder, not that of the snapshot taken from it.
    setModified(appDir / "Corvanta.db", when);
    fs::path archive = archives / "backup.zip";

    BackupRun run = backup(archive);

    std::vector<std::string> expectedLines = {directoryLine()};
    // Printed names use the platform's separator, while member names in the archive keep the
    // slash.
    for (const auto& name : expectedOrder)
        expectedLines.push_back("✅ Backed up: " + fs::path(name).make_preferred().string());
    EXPECT_EQ(run.lines, expectedLines);
    auto members = testing::readTestArchive(archive);
    EXPECT_EQ(namesOf(members), expectedOrder);
    auto flags = testing::memberFlags(archive);
    // The flags are matched with the members by position, so the counts must agree before
    // indexing.
    ASSERT_EQ(flags.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.compressionMethod, ZIP_CM_DEFLATE);
        EXPECT_EQ(flags[i] & DEFLATE_LEVEL_FLAGS, 0) << "the default level, not maximum";
        EXPECT_EQ(m.encryptionMethod, ZIP_EM_NONE);
        EXPECT_EQ(m.mtime, toTimeT(fs::last_write_time(appDir / m.name)));
        // The member is a copy made by the database engine and need not equal the file byte for
        // byte, so the stored payloads are compared instead.
        if (m.name == "Corvanta.db")
            EXPECT_EQ(payloadOfBytes(root / "member.db", m.content), randomBytes(10000));
        else
            EXPECT_EQ(m.content, readFile(appDir / m.name));
    }
}

#ifndef _WIN32
// Files of several compression blocks and an empty one, read back by two ZIP readers that
// share no code with ours: the unzip tool tests every member, a second reader lists their
// methods and flags and extracts them.
TEST_F(BackupManagerTest, OtherZipReadersTestAndExtractTheArchive) {
    // The shell's status is nonzero when either tool is missing, and the test is then skipped
    // rather than failed.
    if (std::system("command -v unzip >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1"))
        GTEST_SKIP() << "unzip or python3 is not installed";
    putDatabase(wordsAndNoise(3'500'000));
    put("secret.key", "k9W4TlU6C7d1i5z3vW4fV2pT5b1tIm1qA8e5f7Nn6tV=");
    put("assets/empty.png", "");
    put("assets/sub/logo.png", randomBytes(70000));
    fs::path archive = archives / "backup.zip";
    ASSERT_TRUE(backup(archive).result);

    // The -t option makes unzip read each member and compare its checksum without writing files;
    // -qq keeps it quiet.
    EXPECT_EQ(std::system(("unzip -tqq '" + archive.string() + "'").c_str()), 0);

    fs::path extracted = root / "extracted";
    // The script is one single-quoted shell argument, followed by the archive and the target
    // folder as argv[1] and argv[2]. testzip returns None when all checksums match. A line such as
    // "secret.key 8 0" gives the name, method 8 for DEFLATE, and the two level bits.
    auto [status, output] =
        runCommand("python3 -c 'import sys, zipfile\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "assert z.testzip() is None\n"
                   "for i in z.infolist(): print(i.filename, i.compress_type, i.flag_bits & 6)\n"
                   "z.extractall(sys.argv[2])' '" +
                   archive.string() + "' '" + extracted.string() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "Corvanta.db 8 0\nsecret.key 8 0\nassets/empty.png 8 0\n"
                      "assets/sub/logo.png 8 0\n");
    // The database is compared by payload for the same reason as above; the other files must match
    // byte for byte.
    EXPECT_EQ(payloadOf(extracted / "Corvanta.db"), wordsAndNoise(3'500'000));
    for (const char* name : {"secret.key", "assets/empty.png", "assets/sub/logo.png"})
        EXPECT_EQ(readFile(extracted / name), readFile(appDir / name)) << name;
}
#endif

// Sources are read while the archive is written; one gone by then fails it in its own words.
TEST(ZipArchiveWriting, ASourceGoneBeforeTheArchiveIsWrittenFailsNamingIt) {
    testing::TempDir dir;
    writeFile(dir / "kept.db", wordsAndNoise(3'000'000));
    writeFile(dir / "gone.db", "soon gone");
    ZipArchive archive = ZipArchive::create(dir / "out.zip");
    archive.addFile("kept.db", dir / "kept.db", 0);
    archive.addFile("gone.db", dir / "gone.db", 0);
    // addFile has accepted the source while it was still there, so the loss can come to light only
    // in close.
    fs::remove(dir / "gone.db");

    try {
        archive.close();
        // Reached only when close returns normally, which would mean that the missing source went
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const fs::filesystem_error& e) {
        // The error must name the source file, not the archive being written.
        EXPECT_EQ(e.path1(), dir / "gone.db");
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

// Members after the one being written are compressed ahead, many at a time; each must still
// come out whole and in its place, from empty files to files of several blocks.
TEST(ZipArchiveWriting, ManyMembersCompressedAheadComeOutWholeAndInOrder) {
    testing::TempDir dir;
    const std::size_t block = 1024 * 1024;
    // The sizes lie around the edges of a 1 MiB block: one byte less, exactly one block, one byte
    // more, and two blocks with five bytes over, besides empty and small files.
    const std::vector<std::size_t> sizes = {0,         1,     block - 1,    block,
                                            block + 1, 70000, 2 * block + 5};
    ZipArchive archive = ZipArchive::create(dir / "out.zip");
    std::map<std::string, std::string> written;
    for (int round = 0; round < 10; ++round)
        for (std::size_t size : sizes) {
            // The name is made before the map grows, so the numbers run from 0: ten rounds of
            // seven sizes give m0.bin to m69.bin.
            const std::string name = "m" + std::to_string(written.size()) + ".bin";
            // Even rounds write compressible text and odd rounds noise, so neighbouring stretches
            // of members take different effort to compress.
            written[name] = round % 2 ? randomBytes(size) : wordsAndNoise(size);
            writeFile(dir / name, written[name]);
            archive.addFile(name, dir / name, 0);
        }
    archive.close();

    auto members = testing::readTestArchive(dir / "out.zip");
    ASSERT_EQ(members.size(), written.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Order is checked by index, because the map sorts its names as text and would put m10.bin
        // before m2.bin.
        EXPECT_EQ(members[i].name, "m" + std::to_string(i) + ".bin");
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of content; the
        // member's name is printed instead.
        EXPECT_TRUE(members[i].content == written[members[i].name]) << members[i].name;
    }
}

// The archive is written (and the restore extracted) off the interface thread, behind a
// progress dialog that hears of every byte done until the total.
TEST_F(BackupManagerTest, BackupAndRestoreReportTheirBytesUpToTheTotal) {
    putDatabase(wordsAndNoise(2'500'000));
    put("secret.key", "key");
    put("assets/logo.png", randomBytes(5000));
    // the database's snapshot has the database's pages
    const std::uint64_t total = fs::file_size(appDir / "Corvanta.db") + 3 + 5000;
    fs::path archive = archives / "backup.zip";
    ASSERT_TRUE(backup(archive).result);
    // Restoring the archive just made lets both runs be checked against one total.
    ASSERT_EQ(restore(archive).exitStatus, 0);

    ASSERT_EQ(services.progressRuns.size(), 2u);
    const char* titles[] = {"Creating Backup", "Restoring Backup"};
    for (std::size_t run = 0; run < 2; ++run) {
        const auto& progress = services.progressRuns[run];
        SCOPED_TRACE(progress.title);
        EXPECT_EQ(progress.title, titles[run]);
        ASSERT_GE(progress.reports.size(), 3u) << "reported along the way, not only at the end";
        for (std::size_t i = 0; i < progress.reports.size(); ++i) {
            // Both directions count uncompressed bytes: the size of the database file, 3 for "key"
            // and 5000 for the logo.
            EXPECT_EQ(progress.reports[i].total, total);
            if (i > 0) {
                // Reports may repeat a value but must not go back.
                EXPECT_GE(progress.reports[i].done, progress.reports[i - 1].done);
            }
        }
        EXPECT_EQ(progress.reports.back().done, total);
    }
}

TEST_F(BackupManagerTest, AnEmptyDataFolderStillGivesAValidArchive) {
    fs::path archive = archives / "backup.zip";

    BackupRun run = backup(archive);

    EXPECT_TRUE(run.result);
    // Reading it back shows that a file was written and opens as an archive although it has no
    // members.
    EXPECT_TRUE(testing::readTestArchive(archive).empty());
}

TEST_F(BackupManagerTest, ReplacesAFileAtTheChosenPath) {
    put("secret.key", "key");
    fs::path archive = archives / "backup.zip";
    // Plain text at the chosen path makes sure the result is a fresh archive, not the old file
    // opened and added to.
    writeFile(archive, "an older file");

    EXPECT_TRUE(backup(archive).result);
    EXPECT_THAT(namesOf(testing::readTestArchive(archive)), ElementsAre("secret.key"));
    EXPECT_EQ(std::distance(fs::directory_iterator(archives), {}), 1) << "no temporary file left";
}

TEST_F(BackupManagerTest, AMissingDestinationFolderFailsWithTheErrorBox) {
    put("Corvanta.db", "database");

    BackupRun run = backup(root / "no-such-folder" / "backup.zip");

    EXPECT_FALSE(run.result);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "error");
    EXPECT_EQ(services.messages[0].title, "Backup Failed");
    EXPECT_THAT(services.messages[0].text, StartsWith("❌ Backup failed:\n\n"));
    // The bare error is cut out of the box's text so that the same words can be looked for in the
    // printed line and in the trace.
    std::string error =
        services.messages[0].text.substr(std::string("❌ Backup failed:\n\n").size());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(run.lines.back(), "❌ Backup error: " + error);
    EXPECT_THAT(run.trace, StartsWith("Exception in create_backup: "));
    EXPECT_THAT(run.trace, HasSubstr(error));
    // The backup must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(root / "no-such-folder"));
}

#ifndef _WIN32
TEST_F(BackupManagerTest, AnUnreadableSourceFailsTheBackupBeforeItIsReportedTaken) {
    putDatabase("database");
    put("secret.key", "key");
    fs::permissions(appDir / "secret.key", fs::perms::none);
    // An account such as root can open the file in spite of its mode, and then the failure cannot
    // be provoked.
    if (std::ifstream(appDir / "secret.key"))
        GTEST_SKIP() << "this account reads files whatever their mode";

    BackupRun run = backup(archives / "backup.zip");

    EXPECT_FALSE(run.result);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "Backup Failed");
    EXPECT_THAT(services.messages[0].text, HasSubstr("secret.key"));
    // The database is reported before the key fails. The key has no line of its own, so a source
    // is announced only after it could be read.
    EXPECT_THAT(run.lines, ElementsAre(directoryLine(), "✅ Backed up: Corvanta.db",
                                       StartsWith("❌ Backup error: ")));
    EXPECT_FALSE(fs::exists(archives / "backup.zip"));
}

// A link inside the data folder points out of it: what it points at is not the user's data
// here, so it is skipped with a line naming it, file and folder links alike.
TEST_F(BackupManagerTest, AssetsGiveRegularFilesOnlyAndSkipLinksNamingThem) {
    put("assets/logo.png", "logo");
    writeFile(root / "elsewhere" / "big.bin", "outside the data folder");
    fs::create_symlink(root / "elsewhere", appDir / "assets" / "linked-folder");
    fs::create_symlink(root / "elsewhere" / "big.bin", appDir / "assets" / "linked.png");
    // Opening a named pipe for reading waits until something writes to it, so the backup must
    // leave it unopened. It is no link either, and gets no line.
    ASSERT_EQ(mkfifo((appDir / "assets" / "pipe").c_str(), 0600), 0);
    fs::path archive = archives / "backup.zip";

    BackupRun run = backup(archive);

    ASSERT_TRUE(run.result);
    EXPECT_THAT(namesOf(testing::readTestArchive(archive)), ElementsAre("assets/logo.png"));
    EXPECT_THAT(run.lines, ElementsAre(directoryLine(), "⚠️ Skipped (not found): Corvanta.db",
                                       "⚠️ Skipped (not found): secret.key",
                                       "⚠️ Skipped (link): assets/linked-folder",
                                       "⚠️ Skipped (link): assets/linked.png",
                                       "✅ Backed up: assets/logo.png"));
}

// Here the three top entries are the links themselves, not something inside assets. The backup
// still succeeds, with an archive that has no members.
TEST_F(BackupManagerTest, LinkedDatabaseKeyOrAssetsAreSkippedNamingThem) {
    writeDatabase(root / "elsewhere" / "Corvanta.db", "another account's data");
    writeFile(root / "elsewhere" / "secret.key", "another key");
    writeFile(root / "elsewhere" / "assets" / "logo.png", "another logo");
    // The links need an existing data folder to be created in.
    fs::create_directories(appDir);
    for (const char* name : {"Corvanta.db", "secret.key", "assets"})
        fs::create_symlink(root / "elsewhere" / name, appDir / name);
    fs::path archive = archives / "backup.zip";

    BackupRun run = backup(archive);

    ASSERT_TRUE(run.result);
    EXPECT_TRUE(testing::readTestArchive(archive).empty());
    EXPECT_THAT(run.lines,
                ElementsAre(directoryLine(), "⚠️ Skipped (link): Corvanta.db",
                            "⚠️ Skipped (link): secret.key", "⚠️ Skipped (link): assets"));
}
#endif

#ifndef _WIN32
TEST_F(BackupManagerTest, AFailedBackupLeavesTheEarlierArchiveUntouched) {
    putDatabase("database");
    // Noise does not compress, so the megabyte of image cannot fit under the limit of 65536 bytes
    // set below and writing has to fail.
    put("assets/photo.png", randomBytes(1 << 20));
    fs::path archive = archives / "backup.zip";
    writeFile(archive, "the earlier archive");

    BackupRun run;
    {
        // The braces lift the limit again before the checks, so it applies to the backup alone.
        FileSizeLimit limit(64 * 1024);
        run = backup(archive);
    }

    EXPECT_FALSE(run.result);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "Backup Failed");
    // The old content is still there, so a failed run must not have opened the chosen file for
    // writing.
    EXPECT_EQ(readFile(archive), "the earlier archive");
    EXPECT_EQ(std::distance(fs::directory_iterator(archives), {}), 1) << "no temporary file left";
}
#endif

// Partial archives that backups killed earlier left beside the chosen file, and a snapshot
// left in the data folder, go after the next failed backup; the user's files stay.
TEST_F(BackupManagerTest, AFailedBackupClearsWhatKilledBackupsLeftBehind) {
    put("Corvanta.db", "not a database the engine can copy");
    // One hour before this process started, so the files cannot be work of the running program.
    const auto earlier = platform::processStartTime() - std::chrono::hours(1);
    // Covers both name prefixes, a work name with a further suffix, and the data folder as well as
    // the folder of the chosen file.
    const std::vector<fs::path> leftovers = {archives / ".corvanta-work-0123456789abcdef",
                                             archives / ".corvanta-work-0123456789abcdef.Ab12Cd",
                                             archives / ".corvanta-fedcba9876543210",
                                             appDir / ".corvanta-work-00112233445566aa"};
    for (const auto& file : leftovers) {
        writeFile(file, "partial");
        fs::last_write_time(file, earlier);
    }
    writeFile(archives / "Corvanta_Backup_earlier.zip", "the user's earlier backup");
    // The user's archive is given the same age as the leftovers, so age alone must not decide what
    // is removed.
    fs::last_write_time(archives / "Corvanta_Backup_earlier.zip", earlier);

    BackupRun run = backup(archives / "backup.zip");

    EXPECT_FALSE(run.result);
    for (const auto& file : leftovers)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(readFile(archives / "Corvanta_Backup_earlier.zip"), "the user's earlier backup");
    EXPECT_FALSE(fs::exists(archives / "backup.zip"));
}

TEST_F(BackupManagerTest, ADatabaseTheEngineCannotCopyIsNeverReportedSaved) {
    put("Corvanta.db", "not a database the engine can copy");
    put("secret.key", "key");

    BackupRun run = backup(archives / "backup.zip");

    EXPECT_FALSE(run.result);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "Backup Failed");
    // This is SQLite's own wording for a file that is not a database, passed on to the user.
    EXPECT_THAT(services.messages[0].text, HasSubstr("file is not a database"));
    EXPECT_FALSE(fs::exists(archives / "backup.zip"));
    // The two entries are the text file named Corvanta.db and the key.
    EXPECT_EQ(std::distance(fs::directory_iterator(appDir), {}), 2) << "no snapshot left";
}

#ifndef _WIN32
using testing::modeOf;

// Mode 0644: readable by other accounts.
constexpr fs::perms SHARED_FILE =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
// Mode 0755: other accounts can list and enter the folder.
constexpr fs::perms SHARED_FOLDER = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;

// It holds the key file: other accounts on the machine must not read it.
TEST_F(BackupManagerTest, TheArchiveIsTheOwnersOnlyAlsoWhereAnOlderFileWas) {
    put("secret.key", "key");
    fs::path fresh = archives / "fresh.zip";
    fs::path older = archives / "older.zip";
    writeFile(older, "an older file");
    // The replaced file was readable by others; the new archive must not take over that mode.
    fs::permissions(older, SHARED_FILE);
    fs::path empty = archives / "empty.zip";

    ASSERT_TRUE(backup(fresh).result);
    ASSERT_TRUE(backup(older).result);
    // Without the key the data folder is empty, so the third archive has no members and still must
    // be private.
    fs::remove(appDir / "secret.key");
    ASSERT_TRUE(backup(empty).result);

    for (const auto& archive : {fresh, older, empty})
        EXPECT_EQ(modeOf(archive), "0600") << archive;
}

TEST_F(BackupManagerTest, RestoredFilesAreTheOwnersWhateverTheArchiveSays) {
    fs::create_directories(appDir / "assets");
    // An existing folder keeps its 0755, while the key, 0644 before the restore, comes out as
    // 0600.
    fs::permissions(appDir / "assets", SHARED_FOLDER);
    put("secret.key", "current key");
    fs::permissions(appDir / "secret.key", SHARED_FILE);

    // The archive asks for 0644, 0666 and 04777, the last with the set-user-ID bit. None of these
    // modes may reach the disk.
    RestoreRun run = restoreMembers({{"secret.key", "restored key", TestMember::Kind::File, 0644},
                                     {"Corvanta.db", "database", TestMember::Kind::File, 0666},
                                     {"assets/run.sh", "script", TestMember::Kind::File, 04777},
                                     {"assets/new/logo.png", "logo"}});

    ASSERT_EQ(run.exitStatus, 0);
    for (const char* file : {"secret.key", "Corvanta.db", "assets/run.sh", "assets/new/logo.png"})
        EXPECT_EQ(modeOf(appDir / file), "0600") << file;
    EXPECT_EQ(modeOf(appDir / "assets/new"), "0700") << "a folder the restore made";
    EXPECT_EQ(modeOf(appDir / "assets"), "0755") << "a folder that was there";
}

TEST_F(BackupManagerTest, TheDataFolderItCreatesIsTheOwnersAndOneThatExistsKeepsItsMode) {
    fs::path shared = root / "Shared";
    fs::create_directories(shared);
    fs::permissions(shared, SHARED_FOLDER);

    testing::CaptureStdout quiet;
    // Constructing the manager is enough to create the folder; no backup is run. The parent it had
    // to create is private as well.
    BackupManager created(root / "new" / "Corvanta");
    BackupManager existing(shared);

    EXPECT_EQ(modeOf(root / "new" / "Corvanta"), "0700");
    EXPECT_EQ(modeOf(root / "new"), "0700");
    EXPECT_EQ(modeOf(shared), "0755");
}
#endif

// --- restore: declined, missing and foreign files ---

TEST_F(BackupManagerTest, AnsweringNoToTheConfirmationEndsAtOnce) {
    // The queued path goes unused: on No the file dialog does not open, and the manager returns
    // false instead of ending the process.
    RestoreRun run = restore(archives / "whatever.zip", false);

    EXPECT_EQ(run.returned, false);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "question");
    EXPECT_EQ(services.messages[0].title, "Confirm Restore");
    EXPECT_EQ(services.messages[0].text, CONFIRM_TEXT);
    EXPECT_TRUE(services.dialogs.empty());
}

TEST_F(BackupManagerTest, NoFileChosenOrNoneThereIsBackupFileNotFound) {
    const std::optional<fs::path> answers[] = {std::nullopt, archives / "missing.zip"};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer ? answer->string() : "cancelled");
        // The recorded messages and dialogs add up over the loop, so they are cleared for the
        // counts below to hold in each round.
        services.messages.clear();
        services.dialogs.clear();

        RestoreRun run = restore(answer);

        EXPECT_EQ(run.returned, false);
        ASSERT_EQ(services.dialogs.size(), 1u);
        EXPECT_EQ(services.dialogs[0].kind, "open");
        EXPECT_EQ(services.dialogs[0].options.title, "Select Backup File");
        ASSERT_EQ(services.dialogs[0].options.fileTypes.size(), 1u);
        EXPECT_EQ(services.dialogs[0].options.fileTypes[0].description, "ZIP Files");
        EXPECT_EQ(services.dialogs[0].options.fileTypes[0].pattern, "*.zip");
        // The first message is the confirmation question and the second the error.
        ASSERT_EQ(services.messages.size(), 2u);
        EXPECT_EQ(services.messages[1].kind, "error");
        EXPECT_EQ(services.messages[1].title, "Error");
        EXPECT_EQ(services.messages[1].text, "Backup file not found!");
    }
}

TEST_F(BackupManagerTest, AFileThatIsNoArchiveIsNotAValidZipFile) {
    put("Corvanta.db", "database");
    // Plain text, an empty file, and a file that starts with the signature of a ZIP member but is
    // cut off before any directory.
    const std::string contents[] = {"just some text, not an archive\n", "", "PK\x03\x04 cut"};
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        services.messages.clear();
        fs::path file = archives / "notes.zip";
        writeFile(file, content);
        // Taken after the file is written, because the archives folder is part of the snapshot.
        auto before = snapshot();

        RestoreRun run = restore(file);

        EXPECT_EQ(run.returned, false);
        ASSERT_EQ(services.messages.size(), 2u);
        EXPECT_EQ(services.messages[1].title, "Error");
        EXPECT_EQ(services.messages[1].text, "Not a valid ZIP file!");
        // The "Restoring from" line is missing, so the file is rejected before the restore
        // announces itself.
        EXPECT_THAT(run.lines, ElementsAre(directoryLine()));
        EXPECT_EQ(snapshot(), before);
    }
}

// --- restore: damaged archives and failures change nothing ---

TEST_F(BackupManagerTest, ADamagedMemberIsNamedAndNothingIsWritten) {
    put("Corvanta.db", "current database");
    put("secret.key", "current key");
    for (auto where : {testing::Damage::Data, testing::Damage::LocalHeader}) {
        SCOPED_TRACE(where == testing::Damage::Data ? "data" : "local header");
        services.messages.clear();
        fs::path archive = archives / "damaged.zip";
        // The damaged member stands between two intact ones, so the message must name the right
        // one.
        testing::writeTestArchive(archive, {{"Corvanta.db", "restored database " + randomBytes(50)},
                                            {"secret.key", "restored key " + randomBytes(50)},
                                            {"assets/logo.png", randomBytes(200)}});
        testing::damageMember(archive, "secret.key", where);
        auto before = snapshot();

        RestoreRun run = restore(archive);

        EXPECT_EQ(run.returned, false);
        ASSERT_EQ(services.messages.size(), 2u);
        EXPECT_EQ(services.messages[1].kind, "error");
        EXPECT_EQ(services.messages[1].title, "Restore Failed");
        EXPECT_EQ(services.messages[1].text, "❌ Restore failed:\n\nCorrupted file: secret.key");
        EXPECT_THAT(run.lines, ElementsAre(directoryLine())) << "no line of its own";
        EXPECT_THAT(run.trace, StartsWith("Exception in restore_backup: "));
        EXPECT_THAT(run.trace, HasSubstr("Corrupted file: secret.key"));
        // The intact database comes before the damaged key in the archive, yet it must not have
        // been written either.
        EXPECT_EQ(snapshot(), before);
    }
}

// One way to make a restore fail part of the way: `existing` is added to the common data first,
// and `members` is the archive's content in order.
struct MidwayFailure {
    const char* what;
    std::vector<std::pair<std::string, std::string>> existing; // content "<folder>" makes one
    std::vector<TestMember> members;
};

TEST_F(BackupManagerTest, AFailureWhileWritingMembersLeavesTheDataFolderAsItWas) {
    // The write-ahead log is included because a successful restore removes it; after a failure it
    // must still be there.
    const std::vector<std::pair<std::string, std::string>> data = {
        {"Corvanta.db", "current database"},
        {"Corvanta.db-wal", "current wal"},
        {"secret.key", "current key"},
        {"assets/old.png", "old image"}};
    // In each case the member that cannot be placed comes after others that could be, so a restore
    // that wrote straight into the data folder would leave traces.
    const MidwayFailure cases[] = {
        {"a folder where the last member goes",
         {{"assets/logo.png", "<folder>"}},
         {{"Corvanta.db", "new database"},
          {"secret.key", "new key"},
          {"fresh/sub/new.png", "new image"},
          {"assets/logo.png", "image"}}},
        {"a file where a member needs a folder",
         {{"brand", "a plain file"}},
         {{"Corvanta.db", "new database"}, {"brand/logo.png", "image"}}},
        {"a file and a folder of one name in the archive",
         {},
         {{"Corvanta.db", "new database"}, {"x", "file"}, {"x/y", "file below it"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so obstacles of the case before do not remain.
        fs::remove_all(appDir);
        services.messages.clear();
        for (const auto& [name, content] : data)
            put(name, content);
        for (const auto& [name, content] : c.existing) {
            if (content == "<folder>")
                fs::create_directories(appDir / name);
            else
                put(name, content);
        }
        fs::path archive = archives / "members.zip";
        testing::writeTestArchive(archive, c.members);
        auto before = snapshot();

        RestoreRun run = restore(archive);

        EXPECT_EQ(run.returned, false);
        ASSERT_EQ(services.messages.size(), 2u);
        EXPECT_EQ(services.messages[1].title, "Restore Failed");
        EXPECT_THAT(services.messages[1].text, StartsWith("❌ Restore failed:\n\n"));
        EXPECT_EQ(snapshot(), before);
    }
}

// --- restore: what lands where ---

TEST_F(BackupManagerTest, HostileMemberNamesLandInsideTheDataFolder) {
    // Leading slashes, drive letters and "." or ".." parts are dropped, and backslashes separate
    // like slashes. Dropped is not resolved: "../../Corvanta/../evil" lands at Corvanta/evil,
    // where resolving the last ".." would give evil.
    const std::pair<const char*, const char*> cases[] = {
        {"../x", "x"},    {"/abs", "abs"},    {"C:\\x", "x"},
        {"a/./b", "a/b"}, {"..\\..\\x", "x"}, {"../../Corvanta/../evil", "Corvanta/evil"},
    };
    for (const auto& [member, landing] : cases) {
        SCOPED_TRACE(member);
        // Cleared so that a file from the case before cannot pass for this one's result.
        fs::remove_all(appDir);

        RestoreRun run = restoreMembers({{member, "payload"}});

        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(readFile(appDir / landing), "payload");
        auto entries = snapshot();
        // The root holds nothing besides the data folder and the archives, so a name with another
        // beginning would be a member that got out.
        for (const auto& [name, content] : entries)
            EXPECT_TRUE(name.starts_with("Corvanta") || name.starts_with("archives")) << name;
    }
}

TEST_F(BackupManagerTest, ALinkMemberIsWrittenAsAPlainFileWithItsContent) {
    // In a ZIP archive a link's target is the member's content, which is why the plain file ends
    // up holding "../../secret". The name with a trailing slash is a folder and must be created
    // even though it is empty.
    RestoreRun run = restoreMembers({{"assets/link.png", "../../secret", TestMember::Kind::Symlink},
                                     {"assets/empty/", "", TestMember::Kind::Folder}});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(fs::is_symlink(appDir / "assets/link.png"));
    EXPECT_EQ(readFile(appDir / "assets/link.png"), "../../secret");
    EXPECT_TRUE(fs::is_directory(appDir / "assets/empty"));
}

#ifndef _WIN32
// A link inside the data folder would make the restore write outside it.
TEST_F(BackupManagerTest, ARestoreThroughALinkInTheDataFolderIsRefusedNamingIt) {
    put("Corvanta.db", "current database");
    writeFile(root / "outside" / "logo.png", "a file outside the data folder");
    fs::create_directory_symlink(root / "outside", appDir / "assets");
    const fs::path archive = archives / "members.zip";
    testing::writeTestArchive(
        archive, {{"Corvanta.db", "restored database"}, {"assets/logo.png", "restored logo"}});
    const auto before = snapshot();

    RestoreRun run = restore(archive);

    EXPECT_EQ(run.returned, false);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].title, "Restore Failed");
    // The message must name the link in the data folder, not the place it points to.
    EXPECT_THAT(services.messages[1].text, HasSubstr((appDir / "assets").string()));
    EXPECT_THAT(services.messages[1].text, HasSubstr("link"));
    // The database member comes first and has no link in its way, yet it must not be replaced
    // either.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BackupManagerTest, ARestoreOverALinkedDatabaseIsRefused) {
    writeFile(root / "outside" / "Corvanta.db", "another account's database");
    fs::create_directories(appDir);
    fs::create_symlink(root / "outside" / "Corvanta.db", appDir / "Corvanta.db");
    const fs::path archive = archives / "members.zip";
    testing::writeTestArchive(archive, {{"Corvanta.db", "restored database"}});
    // The link's target lies below the root, so the snapshot also shows whether the file outside
    // was touched.
    const auto before = snapshot();

    RestoreRun run = restore(archive);

    EXPECT_EQ(run.returned, false);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_THAT(services.messages[1].text, HasSubstr((appDir / "Corvanta.db").string()));
    EXPECT_EQ(snapshot(), before);
}

// A staging folder another account planted is shown and left; the restore itself goes on.
TEST_F(BackupManagerTest, APlantedStagingFolderIsShownAndLeftWhileTheRestoreGoesOn) {
    const fs::path planted = appDir / ".restore-staging-0123456789abcdef";
    writeFile(planted / "new" / "Corvanta.db", "a planted database");
    // The folder is opened to all accounts, which marks it as one the restore must not take for
    // its own.
    fs::permissions(planted, fs::perms::all);

    RestoreRun run = restoreMembers({{"Corvanta.db", "restored database"}});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(appDir / "Corvanta.db"), "restored database");
    EXPECT_EQ(readFile(planted / "new" / "Corvanta.db"), "a planted database");
    // The messages are the confirmation, the warning about the folder, and the report of success.
    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[1].kind, "warning");
    EXPECT_THAT(services.messages[1].text, HasSubstr(planted.string()));
    EXPECT_THAT(run.trace, HasSubstr(planted.string()));
}
#endif

// --- the tax PINs the restore leaves in place ---

const std::string KEY_A = Fernet::generateKey();
// A second generated key: a PIN sealed with one of the two cannot be opened with the other.
const std::string KEY_B = Fernet::generateKey();

// A database with one customer whose tax PIN is sealed with the key.
void writeCustomerDatabase(const fs::path& file, const std::string& key) {
    fs::create_directories(file.parent_path());
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Jane has a sealed PIN, Joe none and Ann an empty one, so the check also meets rows with
    // nothing to unseal. A Fernet token is URL-safe base64 and has no quote that could break the
    // SQL text.
    const std::string sql = "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, tax_pin "
                            "TEXT); INSERT INTO customers (name, tax_pin) VALUES ('Jane', '" +
                            Fernet(key).encrypt("P051234567A") + "'), ('Joe', NULL), ('Ann', '')";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// An archive member needs the database as bytes, so it is built as a file, read and removed.
// `scratch` must not be a path in use.
std::string databaseBytes(const fs::path& scratch, const std::string& key) {
    writeCustomerDatabase(scratch, key);
    std::string bytes = readFile(scratch);
    fs::remove(scratch);
    return bytes;
}

// What the archive brings, and whether the restore must then ask a second question about the PINs.
struct PinCase {
    const char* name;
    bool archiveHasDatabase;
    bool archiveHasKey;
    bool asked;
};

class RestoredPins : public BackupManagerTest, public ::testing::WithParamInterface<PinCase> {};

// The data folder's database and key are sealed with KEY_A; the archive's with KEY_B.
TEST_P(RestoredPins, AreCheckedBeforeAnythingIsReplaced) {
    const PinCase& pins = GetParam();
    writeCustomerDatabase(appDir / "Corvanta.db", KEY_A);
    put("secret.key", KEY_A);
    std::vector<TestMember> members;
    if (pins.archiveHasDatabase)
        members.push_back({"Corvanta.db", databaseBytes(root / "scratch.db", KEY_B)});
    if (pins.archiveHasKey)
        members.push_back({"secret.key", KEY_B});
    const fs::path archive = archives / "members.zip";
    testing::writeTestArchive(archive, members);
    // Taken once the scratch database is gone and the archive is written, so only the restore can
    // make a difference.
    const auto before = snapshot();

    services.yesNoAnswers.push_back(true);
    services.yesNoAnswers.push_back(false); // No to the question about the PINs, when asked
    RestoreRun run = restore(archive);

    std::vector<std::string> questions;
    // Questions are picked out by kind, because the list also holds other messages such as the
    // report of success.
    for (const auto& message : services.messages)
        if (message.kind == "question")
            questions.push_back(message.text);
    // With database and key both in the archive, the restored PINs match the restored key. The No
    // queued for a second question must not stop the restore.
    if (!pins.asked) {
        EXPECT_EQ(questions.size(), 1u) << "only the confirmation";
        EXPECT_EQ(run.exitStatus, 0);
        return;
    }
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_THAT(questions[1], HasSubstr("tax PINs"));
    EXPECT_THAT(questions[1], HasSubstr("can never be read again"));
    EXPECT_EQ(run.returned, false);
    EXPECT_EQ(snapshot(), before) << "nothing replaced on No";
}

// A database without its key would leave PINs sealed with KEY_B beside KEY_A; a key without its
// database would leave PINs sealed with KEY_A beside KEY_B. Both combinations lose the PINs, so
// both must ask.
const PinCase pinCases[] = {
    {"DatabaseAndItsKey", true, true, false},
    {"DatabaseWithoutKey", true, false, true},
    {"KeyWithoutDatabase", false, true, true},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Archives, RestoredPins, ::testing::ValuesIn(pinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupManagerTest, AgreeingToLoseThePinsRestoresTheArchive) {
    writeCustomerDatabase(appDir / "Corvanta.db", KEY_A);
    put("secret.key", KEY_A);
    // The first Yes is for the confirmation and the second for losing the PINs. The one the helper
    // adds after them is not needed.
    services.yesNoAnswers.push_back(true);
    services.yesNoAnswers.push_back(true);

    RestoreRun run = restoreMembers({{"secret.key", KEY_B}});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(appDir / "secret.key"), KEY_B);
    EXPECT_EQ(services.messages.back().title, "Restore Successful");
}

// A restore replaces what the archive holds and leaves the rest, here the key and an image of the
// user's.
TEST_F(BackupManagerTest, AnArchiveWithoutKeyKeepsTheKeyInPlace) {
    put("Corvanta.db", "current database");
    put("secret.key", "current key");
    put("assets/mine.png", "not in the archive");

    RestoreRun run = restoreMembers({{"Corvanta.db", "restored database"}});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(appDir / "Corvanta.db"), "restored database");
    EXPECT_EQ(readFile(appDir / "secret.key"), "current key");
    EXPECT_EQ(readFile(appDir / "assets/mine.png"), "not in the archive");
    // The three entries are the database, the key and the assets folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(appDir), {}), 3) << "no staging folder left";
}

TEST_F(BackupManagerTest, RoundTripRestoresTheBackedUpBytesThenEndsTheProcess) {
    putDatabase(randomBytes(300000));
    put("secret.key", "k9W4TlU6C7d1i5z3vW4fV2pT5b1tIm1qA8e5f7Nn6tV=");
    put("assets/sub/file.png", randomBytes(5000));
    // Kept from before the changes below, as the expected bytes for the key and the image.
    auto backedUp = snapshot();
    fs::path archive = archives / "backup.zip";
    ASSERT_TRUE(backup(archive).result);

    // Each kind of change is made once: overwritten files, a deleted one and an added one.
    put("Corvanta.db", "changed");
    put("secret.key", "another key");
    fs::remove(appDir / "assets/sub/file.png");
    put("assets/extra.png", "added later");
    services.messages.clear();

    RestoreRun run = restore(archive);

    EXPECT_EQ(run.returned, std::nullopt);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(services.restarts, 1); // the program starts again on the restored data
    EXPECT_THAT(run.lines, ElementsAre(directoryLine(), "📁 Restoring from: " + archive.string()));
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].kind, "info");
    EXPECT_EQ(services.messages[1].title, "Restore Successful");
    EXPECT_EQ(services.messages[1].text, RESTORED_TEXT);
    // The archive holds the engine's copy of the database, so the payload is compared and not the
    // file's bytes.
    EXPECT_EQ(payloadOf(appDir / "Corvanta.db"), randomBytes(300000));
    for (const char* name : {"secret.key", "assets/sub/file.png"})
        EXPECT_EQ(readFile(appDir / name), backedUp.at(std::string("Corvanta/") + name)) << name;
    // The file added after the backup stays: a restore does not clear the folder first.
    EXPECT_EQ(readFile(appDir / "assets/extra.png"), "added later");
}

TEST_F(BackupManagerTest, AnEmptyArchiveRestoresNothingAndSucceeds) {
    fs::path archive = archives / "empty.zip";
    // The backup runs while the data folder is still empty; the key is put there afterwards.
    ASSERT_TRUE(backup(archive).result);
    put("secret.key", "key");

    RestoreRun run = restore(archive);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readFile(appDir / "secret.key"), "key");
}

// --- restore over a database that is still open ---

struct Sqlite {
    sqlite3* db = nullptr;
    explicit Sqlite(const fs::path& file) { sqlite3_open(file.c_str(), &db); }
    ~Sqlite() { sqlite3_close(db); }
    void exec(const std::string& sql) const {
        char* error = nullptr;
        // SQLite allocates the error text, so it is copied and freed before the exception leaves
        // the function.
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
    // Gives the first column of the first row, or an empty string when the query has no row.
    std::string text(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string result;
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }
};

TEST_F(BackupManagerTest, TheRestoredDatabaseOpensCleanlyBesideTheOldOpenConnection) {
    fs::create_directories(appDir);
    {
        // The braces close this connection before the backup, so the saved database is complete in
        // its one file.
        Sqlite saved(appDir / "Corvanta.db");
        saved.exec("CREATE TABLE settings (key TEXT, value TEXT);"
                   "INSERT INTO settings VALUES ('company_name', 'Restored Ltd');");
    }
    fs::path archive = archives / "backup.zip";
    ASSERT_TRUE(backup(archive).result);
    // The next connection then creates a new database with its own settings table instead of
    // meeting the saved one.
    fs::remove(appDir / "Corvanta.db");

    // The running program's connection, with changes still in its write-ahead log.
    Sqlite running(appDir / "Corvanta.db");
    // With automatic checkpoints off, the new rows stay in the -wal file and are not moved into
    // the database, which gives the restore a log to deal with.
    running.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                 "CREATE TABLE settings (key TEXT, value TEXT);"
                 "INSERT INTO settings VALUES ('company_name', 'Current Ltd');");
    // Without the log on disk the checks after the restore would prove nothing.
    ASSERT_TRUE(fs::exists(appDir / "Corvanta.db-wal"));

    RestoreRun run = restore(archive);
    ASSERT_EQ(run.exitStatus, 0);

    // A log left over from the replaced database could be applied to the restored one when it is
    // next opened, and spoil it.
    EXPECT_FALSE(fs::exists(appDir / "Corvanta.db-wal"));
    EXPECT_FALSE(fs::exists(appDir / "Corvanta.db-shm"));
    // `running` is still open here, so the restored file is read while a connection to the old one
    // lives on.
    Sqlite restarted(appDir / "Corvanta.db");
    // SQLite answers the integrity check with the single row "ok" when it finds no damage.
    EXPECT_EQ(restarted.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(restarted.text("SELECT value FROM settings WHERE key = 'company_name'"),
              "Restored Ltd");
}

// --- the data folder ---

TEST(BackupManagerFolder, IsTheGivenFolderCreatedWithItsParents) {
    testing::TempDir root;
    const fs::path expected = root / "home" / "Corvanta";
    testing::CaptureStdout out;
    // Neither "home" nor the folder below it exists yet; the constructor has to create both.
    BackupManager manager(expected);

    EXPECT_EQ(manager.app_dir, expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_THAT(out.lines(), ElementsAre("📁 Backup directory: " + expected.string()));
    // This order is also the order of the printed lines and of the members in an archive.
    EXPECT_THAT(manager.files_to_backup, ElementsAre("Corvanta.db", "secret.key", "assets"));
}

} // namespace
} // namespace corvanta
