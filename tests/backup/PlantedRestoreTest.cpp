// Staging folders that this program's own restore did not make, or whose moves would go
// through a link: recovery at start and the next restore leave them, and the data folder,
// exactly as they are, and name them.
#ifndef _WIN32

#include "backup/RestoreJournal.h"
#include "backup/RestoreRecovery.h"

#include "support/CaptureStdout.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::CaptureStderr;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::readFile;
using testing::writeFile;

using Files = std::map<std::string, std::string>; // relative path -> content, "<folder>", "-> link"

Files entriesIn(const fs::path& folder) {
    Files files;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const auto name = it->path().lexically_relative(folder).generic_string();
        if (it->is_symlink())
            files[name] = "-> " + fs::read_symlink(it->path()).string();
        else
            files[name] = it->is_directory() ? "<folder>" : readFile(it->path());
    }
    return files;
}

// A data folder, a folder outside it, and a committed restore's staging folder that brings a
// database, a key and a logo.
class PlantedRestore : public ::testing::Test {
protected:
    testing::TempDir root;
    fs::path appDir = root / "Corvanta";
    fs::path outside = root / "outside";
    fs::path staging = appDir / ".restore-staging-0123456789abcdef";

    void SetUp() override {
        writeFile(appDir / "Corvanta.db", "the user's database");
        writeFile(appDir / "secret.key", "the user's key");
        writeFile(appDir / "assets/logo.png", "the user's logo");
        writeFile(outside / "logo.png", "a file outside the data folder");
        writeFile(staging / "new/Corvanta.db", "a planted database");
        writeFile(staging / "new/secret.key", "a planted key");
        writeFile(staging / "new/assets/logo.png", "a planted logo");
        fs::create_directories(staging / "old");
        writeRestoreJournal(staging / "journal",
                            {{},
                             {"Corvanta.db", "secret.key", "assets/logo.png"},
                             {"Corvanta.db", "secret.key", "assets/logo.png"}});
        writeFile(staging / "committed", "");
        fs::permissions(staging, fs::perms::owner_all);
    }

    // Recovers as a start would; everything must stay as it was, with one line naming `named`.
    void expectLeftInPlace(const fs::path& named) {
        const Files dataBefore = entriesIn(root.path());
        testing::CaptureStdout out;
        CaptureStderr err;

        const std::vector<std::string> notices = recover_interrupted_restore(appDir);

        EXPECT_EQ(entriesIn(root.path()), dataBefore);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], HasSubstr(named.string()));
        EXPECT_EQ(err.text(), notices[0] + "\n");
        EXPECT_TRUE(out.lines().empty());
    }
};

struct Planting {
    const char* name;
    std::function<void(const fs::path& staging, const fs::path& outside)> plant;
};

class PlantedStagingFolder : public PlantedRestore,
                             public ::testing::WithParamInterface<Planting> {};

TEST_P(PlantedStagingFolder, IsLeftInPlaceAndNamed) {
    GetParam().plant(staging, outside);
    if (::testing::Test::IsSkipped())
        return;
    expectLeftInPlace(staging);
}

const Planting plantings[] = {
    {"OthersMayWrite",
     [](const fs::path& s, const fs::path&) {
         chmod(s.c_str(), 0770);
     }},
    {"EveryoneMayWrite",
     [](const fs::path& s, const fs::path&) {
         chmod(s.c_str(), 0777);
     }},
    {"AnotherUsers",
     [](const fs::path& s, const fs::path&) {
         if (geteuid() != 0)
             GTEST_SKIP() << "only root can give a folder to another user";
         ASSERT_EQ(lchown(s.c_str(), 65534, 65534), 0);
     }},
    {"ALink",
     [](const fs::path& s, const fs::path& o) {
         fs::rename(s, o / "staging");
         fs::create_directory_symlink(o / "staging", s);
     }},
    {"AFile",
     [](const fs::path& s, const fs::path&) {
         fs::remove_all(s);
         writeFile(s, "not a folder");
     }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedStagingFolder, ::testing::ValuesIn(plantings),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's own staging folder, but a link on the way of one of its moves.
class LinkOnTheWay : public PlantedRestore, public ::testing::WithParamInterface<Planting> {};

TEST_P(LinkOnTheWay, MovesNothingAndIsNamed) {
    GetParam().plant(staging, outside);
    expectLeftInPlace(staging);
}

const Planting linksOnTheWay[] = {
    // a completed restore would have replaced the file it points at and deleted the original
    {"AssetsFolderIsALink",
     [](const fs::path& s, const fs::path& o) {
         const fs::path appDir = s.parent_path();
         fs::remove_all(appDir / "assets");
         fs::create_directory_symlink(o, appDir / "assets");
     }},
    // the set-aside database would have left the owner-only staging folder
    {"OldIsALink",
     [](const fs::path& s, const fs::path& o) {
         fs::remove(s / "old");
         fs::create_directory_symlink(o, s / "old");
     }},
    // the restore would have taken a file from outside
    {"NewIsALink",
     [](const fs::path& s, const fs::path& o) {
         fs::rename(s / "new", o / "new");
         fs::create_directory_symlink(o / "new", s / "new");
     }},
    {"NewFileIsALink",
     [](const fs::path& s, const fs::path& o) {
         fs::remove(s / "new/assets/logo.png");
         fs::create_symlink(o / "logo.png", s / "new/assets/logo.png");
     }},
    {"ReplacedFileIsALink",
     [](const fs::path& s, const fs::path& o) {
         const fs::path appDir = s.parent_path();
         fs::remove(appDir / "assets/logo.png");
         fs::create_symlink(o / "logo.png", appDir / "assets/logo.png");
     }},
    {"JournalIsALink",
     [](const fs::path& s, const fs::path& o) {
         fs::rename(s / "journal", o / "journal");
         fs::create_symlink(o / "journal", s / "journal");
     }},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkOnTheWay, ::testing::ValuesIn(linksOnTheWay),
                         [](const auto& info) { return std::string(info.param.name); });

// An undo of the uncommitted restore, with a link where a retired file would be set aside.
TEST_F(PlantedRestore, AnUndoThroughALinkMovesNothing) {
    fs::remove(staging / "committed");
    fs::remove_all(appDir / "assets");
    fs::create_directory_symlink(outside, appDir / "assets");
    expectLeftInPlace(staging);
    EXPECT_EQ(readFile(outside / "logo.png"), "a file outside the data folder");
}

// The file system would cut the name at the NUL and undo the move of the whole folder.
TEST_F(PlantedRestore, ANulInAJournalNameIsRefusedAndMovesNothing) {
    fs::remove(staging / "committed");
    fs::remove_all(staging / "new");
    writeFile(staging / "journal", std::string("corvanta restore journal 1\nplace assets/") + '\0' +
                                       "new-logo.png\nend\n");
    const Files before = entriesIn(root.path());
    testing::CaptureStdout out;

    EXPECT_THROW(recover_interrupted_restore(appDir), std::runtime_error);

    EXPECT_EQ(entriesIn(root.path()), before);
    EXPECT_EQ(readFile(appDir / "assets/logo.png"), "the user's logo");
    EXPECT_TRUE(out.lines().empty()) << "no line saying the data was rolled back";
}

} // namespace
} // namespace corvanta

#endif
