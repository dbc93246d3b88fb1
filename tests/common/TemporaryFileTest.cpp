/*
 * Checks that content written through TemporaryFile reaches its target only on commit.
 * Constructing one makes an empty work file in the target's folder, write or copyFrom fills it,
 * commit puts the content under the target's name, and destruction without a commit removes the
 * work file. The tests that count the folder's entries do so after the object's scope has ended,
 * when no work file may remain.
 */
#include "common/TemporaryFile.h"

#include "common/WorkFiles.h"
#include "support/FileContents.h"
#include "support/TempDir.h"
#ifndef _WIN32
#include "support/FileMode.h"
#include "support/FileSizeLimit.h"
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <vector>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A default-made directory_iterator is the end, so the distance is the number of direct entries,
// hidden ones included.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Made new at once, under a name the program recognises as its own work file: nothing
// that appears at that name later is ever opened in its place.
TEST(TemporaryFile, ClaimsItsWorkFileAtOnceUnderARecognisableName) {
    testing::TempDir dir;
    TemporaryFile file(dir / "out.pdf");

    // symlink_status does not follow links, so a link at this name would fail the check.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file.path())));
    EXPECT_EQ(fs::file_size(file.path()), 0u);
    EXPECT_EQ(file.path().parent_path(), dir.path());
    EXPECT_TRUE(isWorkFileName(file.path().filename().string()));
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

TEST(TemporaryFile, CommitReplacesTheTargetAndLeavesNoWorkFile) {
    testing::TempDir dir;
    writeFile(dir / "out.pdf", "earlier");
    {
        TemporaryFile file(dir / "out.pdf");
        file.write(bytesOf("new content"));
        // Until the commit the new bytes are in the work file only.
        EXPECT_EQ(readFile(dir / "out.pdf"), "earlier");
        file.commit();
    }
    EXPECT_EQ(readFile(dir / "out.pdf"), "new content");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(TemporaryFile, WithoutCommitTheTargetStaysAndTheWorkFileGoes) {
    testing::TempDir dir;
    writeFile(dir / "out.pdf", "earlier");
    {
        TemporaryFile file(dir / "out.pdf");
        file.write(bytesOf("new content"));
    }
    EXPECT_EQ(readFile(dir / "out.pdf"), "earlier");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(TemporaryFile, CopiesARegularFileWhole) {
    testing::TempDir dir;
    const std::string content = testing::randomBytes(300000);
    writeFile(dir / "chosen.png", content);
    TemporaryFile file(dir / "copy.png");
    file.copyFrom(dir / "chosen.png");
    file.commit();
    EXPECT_EQ(readFile(dir / "copy.png"), content);
}

#ifndef _WIN32
TEST(TemporaryFile, RefusesToCopyWhatIsNoRegularFile) {
    testing::TempDir dir;
    // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would hang
    // the test.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    TemporaryFile file(dir / "copy.png");
    EXPECT_THROW(file.copyFrom(dir / "pipe"), std::runtime_error) << "and does not wait on it";
}

TEST(TemporaryFile, IsOwnerOnlyFromItsCreationWhenAskedTo) {
    testing::TempDir dir;
    TemporaryFile file(dir / "backup.zip", TemporaryFile::Access::OwnerOnly);
    // Read before anything is written or committed, so the mode cannot have been tightened by a
    // later step.
    EXPECT_EQ(testing::modeOf(file.path()), "0600");
}

TEST(TemporaryFile, AFailedWriteNamesTheTargetAndLeavesNothing) {
    testing::TempDir dir;
    writeFile(dir / "out.pdf", "earlier");
    try {
        // Declared before the file, the limit covers its creation and the write of 100,000 bytes,
        // and is lifted after the file is destroyed. Both are gone before the handler runs, so the
        // count below sees the folder after cleanup.
        testing::FileSizeLimit limit(1000);
        TemporaryFile file(dir / "out.pdf");
        file.write(std::vector<std::uint8_t>(100000, 'x'));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Cannot write " + (dir / "out.pdf").string()));
    }
    EXPECT_EQ(readFile(dir / "out.pdf"), "earlier");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}
#endif

} // namespace
} // namespace corvanta
