/*
 * Checks how the process's environment, home folder and build tree become the inputs of the data
 * folder's path, and which folder comes out for a development run and an installed one. The tests
 * read the live process, so the environment is shared state between them.
 */
#include "app/AppDataPath.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvanta {
namespace {

namespace fs = std::filesystem;

TEST(CurrentInputs, TellAnUnsetLocalAppDataFromAnEmptyOne) {
    // Clears what the calling shell may have set; the last argument 1 of the later setenv() calls
    // replaces the value already there.
    unsetenv("LOCALAPPDATA");
    EXPECT_EQ(currentDataDirectoryInputs().localAppData, std::nullopt);
    setenv("LOCALAPPDATA", "", 1);
    EXPECT_EQ(currentDataDirectoryInputs().localAppData, std::optional<std::string>(""));
    setenv("LOCALAPPDATA", "/somewhere", 1);
    EXPECT_EQ(currentDataDirectoryInputs().localAppData, std::optional<std::string>("/somewhere"));
    // Leaves the variable unset for the tests that follow in the same process.
    unsetenv("LOCALAPPDATA");

    const auto in = currentDataDirectoryInputs();
    EXPECT_EQ(in.home, testing::testHome());
    EXPECT_EQ(in.currentDirectory, fs::current_path());
}

TEST(CurrentInputs, ATestBinaryRunsFromTheBuildTree) {
    EXPECT_EQ(currentRunKind(), RunKind::Development);
    const auto in = currentDataDirectoryInputs();
    EXPECT_EQ(in.sourceDatabaseDirectory.filename(), "database");
    // A known source file proves that the path is the real folder, not just one with the right
    // name.
    EXPECT_TRUE(fs::exists(in.sourceDatabaseDirectory / "DatabaseManager.cpp"));
}

// The installed run's folder, which the backup used to compute for itself, follows the home
// folder of the process.
TEST(CurrentInputs, InstalledFolderLiesInTheHomeFolder) {
    EXPECT_EQ(installedDataDirectory(currentDataDirectoryInputs()),
              testing::testHome() / "Corvanta");
}

TEST(AppDataPath, DevelopmentRunUsesTheSourceTreesDatabaseFolder) {
    EXPECT_EQ(get_app_data_path(), currentDataDirectoryInputs().sourceDatabaseDirectory);
}

} // namespace
} // namespace corvanta
