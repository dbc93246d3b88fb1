/*
 * Checks how work files are named, how leftover ones are told from those in use, and how a failed
 * write is worded. Three tables feed given values to isWorkFileName, isStaleWorkFile and
 * writeFailureText, which need no files for it. The folder tests run removeStaleWorkFiles on real
 * files whose modification times lie before or after the start of the process, the line between an
 * earlier run and this one.
 */
#include "common/WorkFiles.h"

#include "common/Platform.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct NameCase {
    const char* name;
    const char* fileName;
    bool recognised;
};

class WorkFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(WorkFileName, IsRecognisedOnlyInTheProgramsOwnForms) {
    EXPECT_EQ(isWorkFileName(GetParam().fileName), GetParam().recognised);
}

// A recognised name has one of the two prefixes and then sixteen hex digits, after which a suffix
// may follow. Four digits are too few, and the "g" that ends NotHex is no hex digit.
const NameCase names[] = {
    {"Current", ".corvanta-work-0123456789abcdef", true},
    {"WithLibzipSuffix", ".corvanta-work-0123456789abcdef.Xa1b2c", true},
    {"WithJournalSuffix", ".corvanta-work-0123456789abcdef-journal", true},
    {"EarlierBuild", ".corvanta-0123456789abcdef", true},
    {"EarlierWithSuffix", ".corvanta-0123456789abcdef.AbCdEf", true},
    {"ShortDigits", ".corvanta-work-0123", false},
    {"NotHex", ".corvanta-work-0123456789abcdeg", false},
    {"UserFile", "company_logo_brand.png", false},
    {"LockFile", ".corvanta.lock", false},
    {"OtherHidden", ".corvanta-notes-0123456789abcdef", false},
};

INSTANTIATE_TEST_SUITE_P(Names, WorkFileName, ::testing::ValuesIn(names),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkFileName, NewNamesAreRecognisedAndDiffer) {
    const fs::path first = newWorkFileName("/data/assets");
    EXPECT_EQ(first.parent_path(), fs::path("/data/assets"));
    EXPECT_TRUE(isWorkFileName(first.filename().string()));
    // Both calls get the same folder and no file is made in between, so the names must differ by
    // themselves.
    EXPECT_NE(first, newWorkFileName("/data/assets"));
}

struct StaleCase {
    const char* name;
    WorkFileFacts facts;
    bool stale;
};

// Stands in for the start of the process. It is defined above staleCases because that table is
// computed from it, and objects in one source file are initialised in the order of their
// definition.
const fs::file_time_type START = fs::file_time_type::clock::now();

class StaleWorkFile : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleWorkFile, IsAnEarlierRunsOwnRegularFile) {
    EXPECT_EQ(isStaleWorkFile(GetParam().facts, START), GetParam().stale);
}

// The first row meets all conditions: a recognised name, a regular file, the user's own, and last
// written before the start. The others each break exactly one of them.
const StaleCase staleCases[] = {
    {"EarlierRuns", {".corvanta-work-0123456789abcdef", true, true, START - 1h}, true},
    {"ThisRuns", {".corvanta-work-0123456789abcdef", true, true, START + 1s}, false},
    {"AnotherUsers", {".corvanta-work-0123456789abcdef", true, false, START - 1h}, false},
    {"NotARegularFile", {".corvanta-work-0123456789abcdef", false, true, START - 1h}, false},
    {"UsersOwnFile", {"logo.png", true, true, START - 1h}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, StaleWorkFile, ::testing::ValuesIn(staleCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST(StaleWorkFiles, OnlyTheEarlierRunsOwnGoFromTheFolder) {
    testing::TempDir dir;
    const fs::path stale = dir / ".corvanta-work-0123456789abcdef";
    const fs::path libzipStale = dir / ".corvanta-0123456789abcdef.Ab12Cd";
    const fs::path fresh = dir / ".corvanta-work-fedcba9876543210";
    const fs::path mine = dir / "logo.png";
    const fs::path linked = dir / ".corvanta-work-00000000000000aa";
    for (const auto& file : {stale, libzipStale, fresh, mine})
        testing::writeFile(file, "content");
    testing::writeFile(dir / "outside.png", "outside");
    // The link bears a work file's name; both it and the file it points to must be left.
    fs::create_symlink(dir / "outside.png", linked);
    const auto earlier = platform::processStartTime() - 1h;
    // "fresh" is left out and keeps a time after the start, so it counts as this run's. "mine" is
    // set back too, so that only its name keeps it from being removed.
    for (const auto& file : {stale, libzipStale, mine})
        fs::last_write_time(file, earlier);

    const auto removed = removeStaleWorkFiles(dir.path());

    // The order is left open because a directory lists its entries in no fixed order.
    EXPECT_THAT(removed, ::testing::UnorderedElementsAre(stale, libzipStale));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "a work file of this run may be in use";
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_EQ(testing::readFile(dir / "outside.png"), "outside");
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(removeStaleWorkFiles(dir / "missing").empty());
}

TEST(StaleWorkFiles, AnotherUsersAreLeft) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    testing::TempDir dir;
    const fs::path theirs = dir / ".corvanta-work-0123456789abcdef";
    testing::writeFile(theirs, "theirs");
    // The name is recognised and the time is set back below, so only the other owner can keep this
    // file from being removed.
    ASSERT_EQ(lchown(theirs.c_str(), 65534, 65534), 0);
    fs::last_write_time(theirs, platform::processStartTime() - 1h);

    EXPECT_TRUE(removeStaleWorkFiles(dir.path()).empty());
    EXPECT_TRUE(fs::exists(theirs));
}
#endif

struct FailureCase {
    const char* name;
    int error;
    std::uintmax_t bytesFree;
    std::uintmax_t bytesNeeded;
    const char* text;
};

class WriteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFailure, SaysTheDiskIsFullWhenItIs) {
    const FailureCase& failure = GetParam();
    EXPECT_EQ(writeFailureText(failure.error, failure.bytesFree, failure.bytesNeeded),
              failure.text);
}

// ENOSPC and EDQUOT mean a full disk whatever the free space, here 1 MiB for 10 bytes. EIO does so
// only when less is free than needed: 4096 bytes against 1 MiB, but not 1 GiB against 1 MiB.
// EACCES keeps its own text even with 0 bytes free.
const FailureCase failures[] = {
    {"NoSpace", ENOSPC, 1 << 20, 10, "the disk is full"},
#ifdef EDQUOT
    {"Quota", EDQUOT, 1 << 20, 10, "the disk is full"},
#endif
    {"InputOutputOnAFullDisk", EIO, 4096, 1 << 20, "the disk is full"},
    {"InputOutputWithRoomLeft", EIO, 1 << 30, 1 << 20, "Input/output error"},
    {"Permission", EACCES, 0, 1 << 20, "Permission denied"},
    {"Unknown", 0, 1 << 30, 10, "the write did not complete"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailure, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta
