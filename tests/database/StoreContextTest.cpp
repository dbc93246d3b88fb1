/*
 * Tests how StoreContext::setUp prepares a data directory: it creates the folder, reads or creates
 * the key file, prints what it did and becomes the process-wide context. StoreSetUp runs it in a
 * temporary directory and captures the printed lines, which the tests compare along with the key
 * file and with tokens sealed and opened again. Other tests hand a context to DatabaseManager to
 * check folders and tax PINs. StoreSetUpDeathTest repeats the set-up in a child process that has
 * lost rights or may write only ten bytes, then checks from the parent what is left on disk.
 */
#include "database/StoreContext.h"

#include "database/DatabaseManager.h"
#include "database/TemporaryKeyError.h"

#include "support/CaptureStdout.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::readFile;
using ::testing::StartsWith;

// Binary mode keeps the bytes exactly as given, and the temporary stream is closed at the end of
// the statement, so the content is on file before the next step reads it.
void writeFile(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

// Only InvalidToken counts as "no"; any other exception goes through and fails the test.
bool decrypts(const Fernet& fernet, const std::string& token) {
    try {
        fernet.decrypt(token);
        return true;
    } catch (const InvalidToken&) {
        return false;
    }
}

class StoreSetUp : public ::testing::Test {
protected:
    // A data directory whose parent does not exist yet, as in a fresh user profile.
    fs::path dir() const { return tmp / "profile" / "Corvanta"; }
    fs::path keyFile() const { return dir() / "secret.key"; }

    std::string directoryLine() const { return "📁 Database directory: " + dir().string(); }
    std::string pathLine() const { return "📄 Database path: " + (dir() / "Corvanta.db").string(); }

    // Sets the store up in dir() and returns what it printed.
    std::vector<std::string> setUp(const StoreContext** context = nullptr) {
        // Captures for the length of this call only, so each call returns just its own lines.
        testing::CaptureStdout out;
        const auto& made = StoreContext::setUp(dir());
        if (context)
            *context = &made;
        return out.lines();
    }

    testing::TempDir tmp;
};

TEST_F(StoreSetUp, FirstStartCreatesTheFolderAndAPrivateKeyFile) {
    const StoreContext* context = nullptr;
    const auto lines = setUp(&context);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], directoryLine());
    EXPECT_EQ(lines[1], pathLine());
    EXPECT_EQ(lines[2], "✅ Created encryption key: " + keyFile().string());

    const std::string key = readFile(keyFile());
    // A key is 32 bytes in URL-safe base64: 43 characters and one padding sign, 44 in all.
    EXPECT_THAT(key, ::testing::MatchesRegex("[A-Za-z0-9_-]{43}="));
    EXPECT_EQ(fs::status(keyFile()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(context->appDir(), dir());
    EXPECT_EQ(context->dbPath(), dir() / "Corvanta.db");
    EXPECT_EQ(context->keyFile(), keyFile());
    // Opening the context's token with a Fernet made from the file's content proves that the key
    // in use is the one that was saved.
    EXPECT_EQ(Fernet(key).decrypt(context->cipher().encrypt("P051234567X")), "P051234567X");
}

TEST_F(StoreSetUp, LaterStartReadsTheSameKeyWithoutALine) {
    const StoreContext* first = nullptr;
    const StoreContext* second = nullptr;
    setUp(&first);
    const std::string key = readFile(keyFile());
    // Together with the content check below, this shows that the file is not rewritten, even with
    // the same key.
    const auto written = fs::last_write_time(keyFile());
    const std::string token = first->cipher().encrypt("P051234567X");

    const auto lines = setUp(&second);

    EXPECT_EQ(lines, (std::vector<std::string>{directoryLine(), pathLine()}));
    EXPECT_EQ(second->cipher().decrypt(token), "P051234567X");
    EXPECT_EQ(readFile(keyFile()), key);
    EXPECT_EQ(fs::last_write_time(keyFile()), written);
}

TEST_F(StoreSetUp, TheLatestSetUpIsTheProcessContextAndEarlierOnesStayValid) {
    const StoreContext* first = nullptr;
    setUp(&first);
    const std::string token = first->cipher().encrypt("x");
    testing::TempDir other;
    {
        // The block ends the capture before the checks run.
        testing::CaptureStdout quiet;
        StoreContext::setUp(other.path());
    }

    // The free functions answer for the latest set-up, whose folder has a key of its own, so the
    // earlier token fails there but still opens through first.
    EXPECT_EQ(APP_DIR(), other.path());
    EXPECT_EQ(DB_PATH(), other / "Corvanta.db");
    EXPECT_EQ(KEY_FILE(), other / "secret.key");
    EXPECT_FALSE(decrypts(cipher(), token));
    EXPECT_EQ(first->cipher().decrypt(token), "x");
}

TEST_F(StoreSetUp, AStoreGivenAContextWorksInItsFolderWithItsKey) {
    const StoreContext* given = nullptr;
    setUp(&given);
    testing::TempDir other;
    testing::CaptureStdout quiet;
    // Makes another folder the process context, so a store that ignored the context it was given
    // would show the wrong paths.
    StoreContext::setUp(other.path());

    DatabaseManager db(*given);
    EXPECT_EQ(db.app_dir(), dir());
    EXPECT_EQ(db.db_name(), dir() / "Corvanta.db");
    // A bare file name is placed in the folder of the given context.
    EXPECT_EQ(DatabaseManager(*given, "other.db").db_name(), dir() / "other.db");
    EXPECT_EQ(given->cipher().decrypt(*db.encrypt_data("P051234567X")), "P051234567X");
    EXPECT_EQ(DatabaseManager().app_dir(), other.path());
}

TEST_F(StoreSetUp, BackupFolderIsTheDataDirectoryUnlessGivenOne) {
    const StoreContext* same = nullptr;
    setUp(&same);
    EXPECT_EQ(same->backupDir(), dir());

    testing::TempDir data;
    testing::TempDir installed;
    testing::CaptureStdout quiet;
    const StoreContext& split = StoreContext::setUp(data.path(), installed.path());
    EXPECT_EQ(split.appDir(), data.path());
    EXPECT_EQ(DatabaseManager().backup_dir(), installed.path());
    EXPECT_EQ(DatabaseManager().app_dir(), data.path());
}

TEST_F(StoreSetUp, AFolderThatCannotBeMadeIsNotCaught) {
    fs::create_directories(tmp.path());
    // A plain file now stands where the parent folder of dir() should be, so creating the
    // directory must fail.
    writeFile(tmp / "profile", "a file where a folder should be");
    // Taken before the failing call, to show that a failed set-up does not replace the process
    // context.
    const StoreContext* before = &StoreContext::get();

    testing::CaptureStdout quiet;
    EXPECT_THROW(StoreContext::setUp(dir()), fs::filesystem_error);
    EXPECT_EQ(&StoreContext::get(), before);
    EXPECT_TRUE(quiet.text().empty());
}

// A key file that is no Fernet key: a warning on every start, a temporary key, and the file
// left exactly as it was.
TEST_F(StoreSetUp, KeyFilesThatAreNoKeyWarnAndStayUntouched) {
    const std::string valid = Fernet::generateKey();
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"trailing line break", valid + "\n"},
        {"one character short", valid.substr(0, 43)},
        {"plain text", "not a key"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(dir());
        writeFile(keyFile(), c.content);
        fs::permissions(keyFile(), fs::perms::owner_read | fs::perms::owner_write);

        const StoreContext* first = nullptr;
        const StoreContext* second = nullptr;
        // Both set-ups meet the same unusable file. The token comes from the first one's temporary
        // key, and neither the valid key nor the second run may open it.
        const auto lines = setUp(&first);
        const std::string token = first->cipher().encrypt("P051234567X");
        setUp(&second);

        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], directoryLine());
        EXPECT_EQ(lines[1], pathLine());
        EXPECT_THAT(lines[2], StartsWith("⚠️ Warning: Encryption setup failed: "));
        // Longer than the bare prefix means that a reason follows it.
        EXPECT_GT(lines[2].size(), std::string("⚠️ Warning: Encryption setup failed: ").size());
        EXPECT_EQ(readFile(keyFile()), c.content);
        EXPECT_FALSE(decrypts(Fernet(valid), token));
        EXPECT_FALSE(decrypts(second->cipher(), token)) << "each run has its own temporary key";
    }
}

// The context says when its key is temporary, with the line it printed, so that start-up can
// show it and the store can refuse to seal PINs that could never be opened again.
TEST_F(StoreSetUp, ATemporaryKeyIsKnownWithItsWarning) {
    const StoreContext* good = nullptr;
    setUp(&good);
    EXPECT_FALSE(good->temporaryKey());
    EXPECT_EQ(good->keyWarning(), "");

    // Replaces the good key that the first set-up has just written, so the next one falls back to
    // a temporary key.
    writeFile(keyFile(), "not a key");
    const StoreContext* temporary = nullptr;
    const auto lines = setUp(&temporary);
    EXPECT_TRUE(temporary->temporaryKey());
    EXPECT_EQ(temporary->keyWarning(), lines.back());
}

TEST_F(StoreSetUp, OnATemporaryKeyATaxPinIsRefusedAndNothingIsStored) {
    fs::create_directories(dir());
    writeFile(keyFile(), "not a key");
    const StoreContext* context = nullptr;
    setUp(&context);
    testing::CaptureStdout quiet;
    DatabaseManager db(*context);

    // The PIN has to be refused before the customer is inserted, since the list must still be
    // empty afterwards.
    EXPECT_THROW(db.add_customer("Jane", "", "", "", "P051234567X"), TemporaryKeyError);
    EXPECT_TRUE(db.get_all_customers().empty());

    db.add_customer("Jane", "", "", "", std::nullopt);
    // An empty PIN counts as none: it is accepted on a temporary key and read back as nullopt.
    db.add_customer("Joe", "", "", "", "");
    const auto customers = db.get_all_customers();
    ASSERT_EQ(customers.size(), 2u);
    EXPECT_EQ(customers[0].tax_pin, std::nullopt);
    EXPECT_EQ(customers[1].tax_pin, std::nullopt) << "no token that dies with the process";
}

TEST_F(StoreSetUp, OnTheKeyFilesKeyTaxPinsAreSealed) {
    const StoreContext* context = nullptr;
    setUp(&context);
    testing::CaptureStdout quiet;
    DatabaseManager db(*context);
    db.add_customer("Jane", "", "", "", "P051234567X");
    EXPECT_EQ(db.decrypt_data(db.get_all_customers().at(0).tax_pin), "P051234567X");
}

TEST_F(StoreSetUp, AFolderAtTheKeyPathIsAnOtherFileError) {
    // Creates a folder named secret.key, so the path exists but cannot be read as a file.
    fs::create_directories(keyFile());

    const auto lines = setUp();

    ASSERT_EQ(lines.size(), 3u);
    // This failure takes the general message with the system's reason, not the "Cannot read" line
    // that missing permission gives.
    EXPECT_EQ(lines[2], "⚠️ Warning: Encryption setup failed: Is a directory: '" +
                            keyFile().string() + "'");
    EXPECT_TRUE(fs::is_directory(keyFile()));
    EXPECT_TRUE(fs::is_empty(keyFile()));
}

// These run the set-up in a child process under a restriction the test process must not
// keep: an ordinary user in place of root (who reads and writes anything), or a file size
// limit.
class StoreSetUpDeathTest : public StoreSetUp {
protected:
    void SetUp() override {
        fs::create_directories(dir());
        // Opens the whole path to other users for reading and passing through, so that the child
        // can still reach dir() after it has given up root.
        for (const auto& folder : {tmp.path(), tmp / "profile", dir()})
            fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    }

    enum class Restriction { OrdinaryUser, FilesOfTenBytes, KilledPastTenBytes };

    // Writes what the set-up printed to standard error, where the test reads it.
    [[noreturn]] void setUpInChild(Restriction restriction) {
        // Saved before any restriction applies, so that it can be put back below.
        rlimit fileSize{};
        getrlimit(RLIMIT_FSIZE, &fileSize);
        if (restriction == Restriction::OrdinaryUser)
            dropRoot();
        else
            limitFileSize(10, restriction == Restriction::KilledPastTenBytes);
        std::string printed;
        {
            testing::CaptureStdout out;
            StoreContext::setUp(dir());
            printed = out.text();
        }
        // The printed lines are longer than ten bytes, so under the limit writing them would fail.
        // Raising it again needs no privilege because limitFileSize lowers only the soft limit.
        setrlimit(RLIMIT_FSIZE, &fileSize); // standard error goes to a file as well
        std::cerr << printed << std::flush;
        // Ends the child without running destructors or exit handlers, so it does not tear down
        // the fixture that the parent goes on to use.
        std::_Exit(0);
    }

    static void dropRoot() {
        const uid_t nobody = 65534;
        // The group goes first, because after setuid the process no longer has the right to change
        // it. A test run that is not root is already an ordinary user and stays as it is. Exit
        // code 2 makes the expected code 0 fail.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            std::_Exit(2);
    }

    // Killed: the system ends the process with SIGXFSZ in the middle of the write, as a kill
    // at that moment would.
    static void limitFileSize(rlim_t bytes, bool killed = false) {
        // With the signal ignored, a write past the limit fails with "File too large" and the
        // set-up can react; with the default action the process dies on the spot.
        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        // The default action of SIGXFSZ also dumps core, which this suppresses.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit{};
        // Reads the present limits so that the hard one is kept. Ten bytes end inside the
        // 44-character key.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            std::_Exit(2);
    }

    // The complete output of a set-up in its order, so a match also proves that both path lines
    // came before the last one.
    std::string expectedOutput(const std::string& lastLine) const {
        return directoryLine() + "\n" + pathLine() + "\n" + lastLine + "\n";
    }

    std::string temporaryKeyLine(const std::string& what) const {
        return "⚠️ Warning: Cannot " + what + " " + keyFile().string() +
               ". Using temporary key.";
    }
};

TEST_F(StoreSetUpDeathTest, AnUnreadableKeyFileGivesATemporaryKey) {
    const std::string key = Fernet::generateKey();
    writeFile(keyFile(), key);
    // Root could read the file in spite of this, which is why the child drops to an ordinary user.
    fs::permissions(keyFile(), fs::perms::none);

    EXPECT_EXIT(setUpInChild(Restriction::OrdinaryUser), ::testing::ExitedWithCode(0),
                HasSubstr(expectedOutput(temporaryKeyLine("read"))));
    EXPECT_EQ(fs::status(keyFile()).permissions() & fs::perms::all, fs::perms::none);
    // Gives reading back to the owner, as the check of the content would otherwise fail when the
    // tests do not run as root.
    fs::permissions(keyFile(), fs::perms::owner_read);
    EXPECT_EQ(readFile(keyFile()), key);
}

TEST_F(StoreSetUpDeathTest, AKeyFileThatCannotBeCreatedGivesATemporaryKey) {
    // Without write permission the folder can be searched for a key, but no file can be added to
    // it.
    fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);

    EXPECT_EXIT(setUpInChild(Restriction::OrdinaryUser), ::testing::ExitedWithCode(0),
                HasSubstr(expectedOutput(temporaryKeyLine("create"))));
    EXPECT_FALSE(fs::exists(keyFile()));
}

TEST_F(StoreSetUpDeathTest, AKeyFileThatCannotBeWrittenWholeIsNotLeftBehind) {
    EXPECT_EXIT(
        setUpInChild(Restriction::FilesOfTenBytes), ::testing::ExitedWithCode(0),
        HasSubstr(expectedOutput("⚠️ Warning: Encryption setup failed: File too large: '" +
                                 keyFile().string() + "'")));
    EXPECT_FALSE(fs::exists(keyFile()));

    // The parent has no size limit, so the same folder now gets a whole key: the failed attempt
    // left nothing in the way.
    EXPECT_EQ(setUp().back(), "✅ Created encryption key: " + keyFile().string());
    EXPECT_EQ(readFile(keyFile()).size(), 44u);
}

// Killed in the middle of writing the first key: no key file at all, never an empty or
// half-written one, and the next start makes a whole key.
TEST_F(StoreSetUpDeathTest, AKillWhileTheKeyIsWrittenLeavesNoKeyFile) {
    // The empty pattern accepts any error output, since the child dies before it prints. No
    // clean-up code runs after the signal, so the key must not stand under its final name until it
    // is complete.
    EXPECT_EXIT(setUpInChild(Restriction::KilledPastTenBytes), ::testing::KilledBySignal(SIGXFSZ),
                "");
    EXPECT_FALSE(fs::exists(keyFile()));

    EXPECT_EQ(setUp().back(), "✅ Created encryption key: " + keyFile().string());
    EXPECT_EQ(readFile(keyFile()).size(), 44u);
}

} // namespace
} // namespace corvanta
