/*
 * Checks which folder holds the program's data, how that folder is prepared, and how a development
 * run is told from an installed one. The rule takes the system, the environment value, the home
 * and current folders and the run kind as plain inputs, so the Windows branch can be tested on
 * another system. Preparing the folder and telling the run kind depend on the real file system, so
 * those tests work in temporary folders.
 */
#include "database/DataDirectory.h"

#include "common/PathText.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using platform::Os;

// The three base folders differ from each other, so a result shows which one the rule started
// from. All are absolute, as the results must be.
const fs::path home = "/home/ada";
const fs::path cwd = "/work/current";
const fs::path sourceDb = "/src/corvanta/src/database";

DataDirectoryInputs inputs(Os os, std::optional<std::string> localAppData, RunKind kind) {
    return {os, std::move(localAppData), home, cwd, kind, sourceDb};
}

struct RuleCase {
    const char* name;
    DataDirectoryInputs in;
    fs::path expected;
};

TEST(DataDirectoryRule, CoversEveryBranch) {
    // Only a missing LOCALAPPDATA falls back to the home folder. An empty one counts as set and,
    // like a relative one, is resolved against the current folder: "rel/dir" gives
    // /work/current/rel/dir/Corvanta. A development run takes the source folder whatever the
    // system or the variable says.
    const RuleCase cases[] = {
        {"Windows, LOCALAPPDATA set",
         inputs(Os::Windows, "/profiles/ada/Local", RunKind::Installed),
         "/profiles/ada/Local/Corvanta"},
        {"Windows, LOCALAPPDATA not set", inputs(Os::Windows, std::nullopt, RunKind::Installed),
         home / "AppData" / "Local" / "Corvanta"},
        {"Windows, LOCALAPPDATA empty is used unchanged",
         inputs(Os::Windows, "", RunKind::Installed), cwd / "Corvanta"},
        {"Windows, LOCALAPPDATA relative", inputs(Os::Windows, "rel/dir", RunKind::Installed),
         cwd / "rel" / "dir" / "Corvanta"},
        {"other system ignores LOCALAPPDATA", inputs(Os::Other, "/ignored", RunKind::Installed),
         home / "Corvanta"},
        {"other system, no LOCALAPPDATA", inputs(Os::Other, std::nullopt, RunKind::Installed),
         home / "Corvanta"},
        {"development run on Windows", inputs(Os::Windows, "/x", RunKind::Development), sourceDb},
        {"development run elsewhere", inputs(Os::Other, std::nullopt, RunKind::Development),
         sourceDb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are normalised, so a doubled separator or a "." in the joined path does not
        // count as a difference.
        EXPECT_EQ(dataDirectory(c.in).lexically_normal(), c.expected.lexically_normal());
        EXPECT_TRUE(dataDirectory(c.in).is_absolute());
    }
}

// A user name with letters outside ASCII reaches the folder unchanged on both branches.
TEST(DataDirectoryRule, KeepsNonAsciiFolderNames) {
    auto windows = inputs(Os::Windows, "/profiles/Zoë Ångström/Local", RunKind::Installed);
    EXPECT_EQ(utf8Text(dataDirectory(windows)), "/profiles/Zoë Ångström/Local/Corvanta");
    auto other = inputs(Os::Other, "/ignored", RunKind::Installed);
    // The home folder is a path while LOCALAPPDATA is a string, so the UTF-8 text must be
    // converted here.
    other.home = pathFromUtf8("/home/zoë ångström");
    EXPECT_EQ(utf8Text(dataDirectory(other)), "/home/zoë ångström/Corvanta");
}

TEST(DataDirectoryRule, InstalledFolderIgnoresTheRunKind) {
    // The backup archive always works on the installed run's folder.
    auto in = inputs(Os::Other, std::nullopt, RunKind::Development);
    // The input says development and names a source folder, yet the home folder is used.
    EXPECT_EQ(installedDataDirectory(in), home / "Corvanta");
}

TEST(PrepareDataDirectory, CreatesTheInstalledFolderWithItsParents) {
    testing::TempDir tmp;
    // Nothing exists below the temporary folder yet, so AppData, Local and Corvanta all have to be
    // created along with profile.
    DataDirectoryInputs in{Os::Windows, std::nullopt,       tmp / "profile",
                           tmp.path(),  RunKind::Installed, tmp / "source"};

    testing::CaptureStdout out;
    const auto dir = prepareDataDirectory(in);

    EXPECT_TRUE(out.text().empty());
    EXPECT_EQ(dir, tmp / "profile" / "AppData" / "Local" / "Corvanta");
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(prepareDataDirectory(in), dir) << "an existing folder is used unchanged";
}

TEST(PrepareDataDirectory, LeavesTheDevelopmentFolderAlone) {
    testing::TempDir tmp;
    DataDirectoryInputs in{Os::Other,  std::nullopt,         tmp / "home",
                           tmp.path(), RunKind::Development, tmp / "source" / "database"};

    // In a development run the path is returned without being created, and the installed folder is
    // not made on the side either.
    EXPECT_EQ(prepareDataDirectory(in), tmp / "source" / "database");
    EXPECT_FALSE(fs::exists(tmp / "source"));
    EXPECT_FALSE(fs::exists(tmp / "home"));
}

TEST(PrepareDataDirectory, FailsWhenTheFolderCannotBeMade) {
    testing::TempDir tmp;
    // The temporary stream closes at the end of the statement, leaving a regular file where a
    // parent folder is needed. This blocks root too, which removing permissions would not.
    std::ofstream(tmp / "home") << "a file where the home folder should be";
    DataDirectoryInputs in{Os::Other,  std::nullopt,       tmp / "home",
                           tmp.path(), RunKind::Installed, {}};

    EXPECT_THROW(prepareDataDirectory(in), fs::filesystem_error);
}

TEST(RunKind, IsDevelopmentOnlyInsideTheBuildTree) {
    testing::TempDir tmp;
    // The folders and the link are real because the link case can only be answered on disk. The
    // executables are never created.
    fs::create_directories(tmp / "build" / "tests");
    fs::create_directories(tmp / "build-other");
    fs::create_directories(tmp / "prefix" / "bin");
    fs::create_directory_symlink(tmp / "build", tmp / "link");
    const auto build = tmp / "build";
    // The cases rule out comparing paths as text. The link resolves into the build folder, ".."
    // leads out of it again, and build-other merely begins with the same letters. An empty path,
    // an executable that is not known, counts as installed.
    const struct {
        fs::path executable;
        RunKind expected;
    } cases[] = {
        {build / "corvanta", RunKind::Development},
        {build / "tests" / "test_cipher", RunKind::Development},
        {tmp / "link" / "corvanta", RunKind::Development},
        {build / ".." / "prefix" / "bin" / "corvanta", RunKind::Installed},
        {tmp / "prefix" / "bin" / "corvanta", RunKind::Installed},
        {tmp / "build-other" / "corvanta", RunKind::Installed},
        {fs::path(), RunKind::Installed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.string());
        EXPECT_EQ(runKindOf(c.executable, build), c.expected);
    }
}

// The installed program started by a user who cannot look into the build folder, or whose
// build folder's path cannot be examined at all: an installed run, not a failure to start.
struct UnexaminableCase {
    const char* name;
    // Creates the obstacle below the given temporary folder and returns the build path behind it.
    std::function<fs::path(const fs::path& tmp)> buildDir;
    bool asOrdinaryUser; // root looks into any folder
};

// 0 when both runs are installed ones; 1 when one is not; 2 when the rule threw.
int installedBothWays(const fs::path& installed, const fs::path& build) {
    // The folder that cannot be examined is tried in both roles, first as the build folder and
    // then as the place of the executable. The outcome is a number because it may have to travel
    // as a child process's exit code.
    try {
        return runKindOf(installed / "corvanta", build) == RunKind::Installed &&
                       runKindOf(build / "corvanta", installed) == RunKind::Installed
                   ? 0
                   : 1;
    } catch (const std::exception&) {
        return 2;
    }
}

class UnexaminableBuildFolder : public ::testing::TestWithParam<UnexaminableCase> {};

TEST_P(UnexaminableBuildFolder, IsNoDevelopmentRun) {
    testing::TempDir tmp;
    fs::create_directories(tmp / "prefix" / "bin");
    const fs::path installed = tmp / "prefix" / "bin";
    const fs::path build = GetParam().buildDir(tmp.path());
    // Run directly unless the case relies on permissions and the tests run as root, for whom the
    // folder would be open.
    if (!GetParam().asOrdinaryUser || geteuid() != 0) {
        EXPECT_EQ(installedBothWays(installed, build), 0);
        return;
    }
    // The privileges are dropped in a child process, so the test itself stays root and can still
    // clean up. The group must change first, since after setuid the process may no longer do so.
    // Exit code 3 marks a failed drop, distinct from the results 0 to 2, and _Exit leaves without
    // running destructors, so the child does not remove the parent's temporary folder.
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(3);
            std::_Exit(installedBothWays(installed, build));
        },
        ::testing::ExitedWithCode(0), "");
}

const UnexaminableCase unexaminable[] = {
    {"NoPermission",
     [](const fs::path& tmp) {
         // The build folder is created before its parent loses all permissions; afterwards an
         // ordinary user could not create it. Closing the parent, not the build folder, makes even
         // looking up the build folder fail.
         fs::create_directories(tmp / "home" / "developer" / "build");
         fs::permissions(tmp / "home" / "developer", fs::perms::none);
         return tmp / "home" / "developer" / "build";
     },
     true},
    {"NameTooLong", [](const fs::path& tmp) { return tmp / std::string(300, 'x') / "build"; },
     false},
    {"LinkLoop",
     [](const fs::path& tmp) {
         // The link points to itself, so resolving it never ends and the system reports an error.
         // This and the overlong name fail for root as well, so neither needs an ordinary user.
         fs::create_symlink(tmp / "loop", tmp / "loop");
         return tmp / "loop" / "build";
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnexaminableBuildFolder, ::testing::ValuesIn(unexaminable),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta
