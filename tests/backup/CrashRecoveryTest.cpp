// A restore killed (SIGKILL) at each of its file operations, then recovered as at the next
// start: the data folder must hold exactly the data from before or exactly the restored
// backup, byte for byte, with no staging folder left.
#ifndef _WIN32

#include "backup/BackupManager.h"
#include "backup/RestoreRecovery.h"

#include "TestArchive.h"
#include "support/CaptureStdout.h"
#include "support/CrashedRestore.h"
#include "support/FileContents.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::randomBytes;
using testing::readFile;
using testing::writeFile;

using Files = std::map<std::string, std::string>; // relative path -> content, "<folder>"

// Folders get an entry too, so comparing two of these maps also notices an empty folder left
// behind or one that is gone.
Files filesIn(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().lexically_relative(folder).generic_string()] =
            entry.is_directory() ? "<folder>" : readFile(entry.path());
    return files;
}

bool hasStagingFolder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".restore-staging-"))
            return true;
    return false;
}

// The data folder before: a database with its write-ahead log, the key, a logo and a picture
// of the user's own. The archive brings a new database, key and logo, and a picture in a
// folder that does not exist yet.
const Files before = {
    {"Corvanta.db", "old database " + randomBytes(70000, 1)},
    {"Corvanta.db-wal", "old write-ahead log"},
    {"secret.key", "old key"},
    {"assets", "<folder>"},
    {"assets/logo.png", "old logo"},
    {"assets/mine.png", "not in the archive"},
};
// The order matters: the "stage" and "place" rows of `killPoints` follow it. The database differs
// from the old one in length as well as content, so a mixture of the two can't pass for either.
const std::vector<testing::TestMember> archived = {
    {"Corvanta.db", "new database " + randomBytes(90000, 2)},
    {"secret.key", "new key"},
    {"assets/logo.png", "new logo"},
    {"assets/new/pic.png", "new picture"},
};

// The expected tree after a restore. The old write-ahead log must go, since it belongs to the
// database that was replaced, while assets/mine.png stays because the archive doesn't mention it.
Files restored() {
    Files files = before;
    files.erase("Corvanta.db-wal");
    for (const auto& member : archived)
        files[member.name] = member.content;
    files["assets/new"] = "<folder>";
    return files;
}

// Which of the two whole states recovery must reach. "mark committed" is the turning point: a kill
// before it or any earlier step gives the old data back, and a kill at any later step gives the
// restored backup.
enum class Outcome { Before, Restored };
// The notice recovery prints. It is None while no journal has been written, as nothing in the data
// folder has moved yet, and again at the last step, when the journal is already gone and just the
// staging folder is left to remove.
enum class Line { None, RolledBack, Completed };

// One row of the table below: `name` becomes the suffix of the test's name, and `step` must match
// the text the restore reports for that operation.
struct KillPoint {
    const char* name;
    const char* step; // killed just before this file operation
    Outcome outcome;
    Line line;
};

// Every file operation of the restore, in the order it makes them.
const KillPoint killPoints[] = {
    {"StageDatabase", "stage Corvanta.db", Outcome::Before, Line::None},
    {"StageKey", "stage secret.key", Outcome::Before, Line::None},
    {"StageLogo", "stage assets/logo.png", Outcome::Before, Line::None},
    {"StagePicture", "stage assets/new/pic.png", Outcome::Before, Line::None},
    {"WriteJournal", "write journal", Outcome::Before, Line::None},
    {"CreateFolder", "create folder assets/new", Outcome::Before, Line::RolledBack},
    {"SetAsideDatabase", "set aside Corvanta.db", Outcome::Before, Line::RolledBack},
    {"SetAsideKey", "set aside secret.key", Outcome::Before, Line::RolledBack},
    {"SetAsideLogo", "set aside assets/logo.png", Outcome::Before, Line::RolledBack},
    {"SetAsideLog", "set aside Corvanta.db-wal", Outcome::Before, Line::RolledBack},
    {"MarkCommitted", "mark committed", Outcome::Before, Line::RolledBack},
    {"PlaceDatabase", "place Corvanta.db", Outcome::Restored, Line::Completed},
    {"PlaceKey", "place secret.key", Outcome::Restored, Line::Completed},
    {"PlaceLogo", "place assets/logo.png", Outcome::Restored, Line::Completed},
    {"PlacePicture", "place assets/new/pic.png", Outcome::Restored, Line::Completed},
    {"RemoveJournal", "remove journal", Outcome::Restored, Line::Completed},
    {"RemoveStaging", "remove staging folder", Outcome::Restored, Line::None},
};

// Gives each test a fresh data folder holding `before` and an archive holding `archived`. `root`
// must stay declared first, because the other two paths are initialised from it.
class CrashedRestore : public ::testing::Test {
protected:
    testing::TempDir root;
    fs::path appDir = root / "Corvanta";
    fs::path archive = root / "backup.zip";

    void SetUp() override {
        for (const auto& [name, content] : before) {
            if (content == "<folder>")
                fs::create_directories(appDir / name);
            else
                writeFile(appDir / name, content);
        }
        testing::writeTestArchive(archive, archived);
    }

    // Meant for RolledBack and Completed. None has no text, so callers must deal with it before
    // they call this.
    std::string recoveryLine(Line line) const {
        if (line == Line::Completed)
            return "⚠️ An interrupted restore was completed: " + appDir.string() +
                   " holds the restored backup.";
        return "⚠️ An interrupted restore was rolled back: " + appDir.string() +
               " holds the data from before it.";
    }
};

TEST_F(CrashedRestore, TheKillPointsAreEveryFileOperationInOrder) {
    std::vector<std::string> expected;
    for (const auto& point : killPoints)
        expected.push_back(point.step);

    // Ties the table to the real restore: an operation that is added, dropped or moved without its
    // row in `killPoints` fails here, so the parameterized test below can't silently miss a kill
    // point.
    EXPECT_EQ(testing::restoreSteps(appDir, archive), expected);
    // The same run went through to the end, so it also checks `restored()` against a restore that
    // nobody interrupted.
    EXPECT_EQ(filesIn(appDir), restored());
}

class KilledRestore : public CrashedRestore, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledRestore, RecoversToOneWholeState) {
    const KillPoint& point = GetParam();
    ASSERT_TRUE(testing::killRestoreAt(appDir, archive, point.step));
    // Holds for the first row too, so the staging folder must exist before the first file is
    // staged. Without this check, a restore that had already finished would pass as a recovered
    // one.
    ASSERT_TRUE(hasStagingFolder(appDir)) << "the kill left the restore unfinished";

    // Capturing starts after the kill, so the lines compared below come from recovery alone.
    testing::CaptureStdout out;
    recover_interrupted_restore(appDir);

    EXPECT_EQ(filesIn(appDir), point.outcome == Outcome::Before ? before : restored());
    EXPECT_FALSE(hasStagingFolder(appDir));
    if (point.line == Line::None)
        EXPECT_THAT(out.lines(), IsEmpty());
    else
        EXPECT_THAT(out.lines(), ElementsAre(recoveryLine(point.line)));
}

INSTANTIATE_TEST_SUITE_P(KillPoints, KilledRestore, ::testing::ValuesIn(killPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// Recovering again, as a second start after a crash during recovery would, changes nothing.
TEST_F(CrashedRestore, RecoveringTwiceChangesNothingMore) {
    // One kill on each side of the commit mark: the first is rolled back, the second completed.
    // The second round starts from the data folder the first one settled.
    for (const char* step : {"set aside secret.key", "place secret.key"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(testing::killRestoreAt(appDir, archive, step));
        testing::CaptureStdout quiet;
        recover_interrupted_restore(appDir);
        const Files settled = filesIn(appDir);
        recover_interrupted_restore(appDir);
        EXPECT_EQ(filesIn(appDir), settled);
    }
}

// A new restore must finish the old one before it touches anything. The second archive brings just
// a key, so the database and pictures in the result can come only from the first restore.
TEST_F(CrashedRestore, TheNextRestoreSettlesTheOneCutShortFirst) {
    ASSERT_TRUE(testing::killRestoreAt(appDir, archive, "place secret.key"));
    fs::path second = root / "second.zip";
    testing::writeTestArchive(second, {{"secret.key", "second key"}});

    testing::ScriptedServices services;
    // Answers are queued before the call: yes to the question, then the archive to restore from.
    services.yesNoAnswers.push_back(true);
    services.fileAnswers.push_back(second);
    testing::CaptureStdout out;
    // The restore ends by leaving the program, which reaches the test as this exception, so the
    // checks below still run.
    EXPECT_THROW(BackupManager(appDir).restore_backup(), testing::ProcessExit);

    Files expected = restored();
    expected["secret.key"] = "second key";
    EXPECT_EQ(filesIn(appDir), expected);
    // The order is part of the check: the notice about the old restore comes before the line that
    // names the new archive.
    EXPECT_THAT(out.lines(),
                ElementsAre("📁 Backup directory: " + appDir.string(), recoveryLine(Line::Completed),
                            "📁 Restoring from: " + second.string()));
}

TEST(RestoreRecovery, AFolderWithoutStagingOrNoFolderAtAllIsLeftAlone) {
    testing::TempDir root;
    writeFile(root / "Corvanta" / "Corvanta.db", "database");
    // Shares the beginning ".restore-" with a staging folder but not the full ".restore-staging-",
    // so a looser prefix match would be caught.
    writeFile(root / "Corvanta" / ".restore-notes", "not a staging folder");

    testing::CaptureStdout out;
    recover_interrupted_restore(root / "Corvanta");
    recover_interrupted_restore(root / "missing");

    EXPECT_EQ(filesIn(root.path()), (Files{{"Corvanta", "<folder>"},
                                           {"Corvanta/.restore-notes", "not a staging folder"},
                                           {"Corvanta/Corvanta.db", "database"}}));
    EXPECT_THAT(out.lines(), IsEmpty());
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST(RestoreRecovery, ADamagedJournalStopsWithItsFolderNamedAndKept) {
    testing::TempDir root;
    const fs::path staging = root / ".restore-staging-0123456789abcdef";
    // The closing "end" makes this journal complete, so it can't be taken for one cut short and
    // ignored. The name that climbs out of the folder is what makes it damaged.
    writeFile(staging / "journal", "corvanta restore journal 1\nplace ../../x\nend\n");

    // Written out instead of EXPECT_THROW because the message is checked too: it must name the
    // staging folder, so that the user can find it.
    try {
        recover_interrupted_restore(root.path());
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(staging.string()));
    }
    EXPECT_TRUE(fs::exists(staging / "journal"));
}

} // namespace
} // namespace corvanta

#endif
