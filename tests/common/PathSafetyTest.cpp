/*
 * Checks the rules for refusing links and unexpected entries on the way to a file, first as plain
 * decisions and then on a real file system. The table of ways hands made-up facts to
 * firstBlockedEntry through a lookup function, and the trust table passes facts straight to
 * distrustOf, so neither needs a file on disk. The ClearWay test builds a real tree with a symlink
 * in it and calls requireRegularFileOrNothing. The last test checks that renameWithoutReplacing
 * keeps both files when the target name is taken.
 */
#include "common/PathSafety.h"

#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using Facts = platform::EntryFacts;
using Kind = Facts::Kind;

// What a made-up folder holds below "/data"; anything not listed is missing.
EntryFactsOf entries(std::map<std::string, Kind> kinds) {
    // The map is moved into the closure, so the returned function owns its entries and outlives
    // the caller's map. Paths are looked up in generic form, with forward slashes, so one table
    // serves Windows too.
    return [kinds = std::move(kinds)](const fs::path& path) {
        const auto found = kinds.find(path.generic_string());
        Facts facts;
        facts.kind = found == kinds.end() ? Kind::Missing : found->second;
        return facts;
    };
}

struct WayCase {
    const char* name;
    const char* relative;
    std::map<std::string, Kind> kinds;
    const char* blocked; // "" when the way is clear
};

class Way : public ::testing::TestWithParam<WayCase> {};

TEST_P(Way, StopsAtTheFirstLinkOrFileOnIt) {
    const WayCase& way = GetParam();
    // An empty result means that nothing blocks the way; the comparison below turns it into "" to
    // match the table.
    const auto blocked = firstBlockedEntry("/data", way.relative, entries(way.kinds));
    EXPECT_EQ(blocked ? blocked->generic_string() : "", way.blocked);
}

// A missing entry does not block, nor does a regular file in last place. A file or pipe with
// something below it does, and so does a link in first, middle or last place. In LinkedFolder the
// answer is /data/assets, because the search ends at the first entry that blocks.
const WayCase ways[] = {
    {"AllFolders",
     "assets/sub/logo.png",
     {{"/data/assets", Kind::Directory},
      {"/data/assets/sub", Kind::Directory},
      {"/data/assets/sub/logo.png", Kind::RegularFile}},
     ""},
    {"MissingBelow", "assets/new/logo.png", {{"/data/assets", Kind::Directory}}, ""},
    {"LinkedFolder",
     "assets/sub/logo.png",
     {{"/data/assets", Kind::Link}, {"/data/assets/sub", Kind::Directory}},
     "/data/assets"},
    {"LinkedFolderDeeper",
     "a/b/c/d",
     {{"/data/a", Kind::Directory}, {"/data/a/b", Kind::Directory}, {"/data/a/b/c", Kind::Link}},
     "/data/a/b/c"},
    {"LinkAtTheEnd",
     "assets/logo.png",
     {{"/data/assets", Kind::Directory}, {"/data/assets/logo.png", Kind::Link}},
     "/data/assets/logo.png"},
    {"FileInTheWay",
     "Corvanta.db/x",
     {{"/data/Corvanta.db", Kind::RegularFile}},
     "/data/Corvanta.db"},
    {"PipeInTheWay", "pipe/x", {{"/data/pipe", Kind::Other}}, "/data/pipe"},
    {"FileAtTheEnd", "Corvanta.db", {{"/data/Corvanta.db", Kind::RegularFile}}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, Way, ::testing::ValuesIn(ways),
                         [](const auto& info) { return std::string(info.param.name); });

struct TrustCase {
    const char* name;
    platform::Os os;
    Facts facts;
    bool trusted;
};

class FolderTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(FolderTrust, OnlyARealFolderOfThisUserThatOnlyItMayWrite) {
    const TrustCase& trust = GetParam();
    EXPECT_EQ(!distrustOf(trust.os, trust.facts).has_value(), trust.trusted);
}

constexpr auto POSIX = platform::Os::Other;
constexpr auto WINDOWS = platform::Os::Windows;

// On POSIX a directory passes only with the flags {true, false}. On Windows the directory passes
// even with {false, true}, so among these rows the kind alone decides there.
const TrustCase trustCases[] = {
    {"Own", POSIX, {Kind::Directory, true, false}, true},
    {"AnotherUsers", POSIX, {Kind::Directory, false, false}, false},
    {"OthersMayWrite", POSIX, {Kind::Directory, true, true}, false},
    {"Link", POSIX, {Kind::Link, true, false}, false},
    {"File", POSIX, {Kind::RegularFile, true, false}, false},
    {"Gone", POSIX, {Kind::Missing, true, false}, false},
    {"WindowsFolder", WINDOWS, {Kind::Directory, false, true}, true},
    {"WindowsLink", WINDOWS, {Kind::Link, true, false}, false},
    {"WindowsFile", WINDOWS, {Kind::RegularFile, true, false}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FolderTrust, ::testing::ValuesIn(trustCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST(ClearWay, ALinkOnTheFileSystemIsRefusedNamingIt) {
    testing::TempDir root;
    testing::writeFile(root / "outside" / "logo.png", "outside");
    testing::writeFile(root / "data" / "Corvanta.db", "database");
    // The folder behind the link does hold a logo.png, so following the link would find a regular
    // file: the refusal has to come from the link itself.
    fs::create_directory_symlink(root / "outside", root / "data" / "assets");

    EXPECT_NO_THROW(requireRegularFileOrNothing(root / "data", "Corvanta.db"));
    // Not even the folder "new" exists here; a way that ends in nothing is accepted just as an
    // existing regular file is.
    EXPECT_NO_THROW(requireRegularFileOrNothing(root / "data", "new/file"));
    try {
        requireRegularFileOrNothing(root / "data", "assets/logo.png");
        ADD_FAILURE() << "no refusal";
    } catch (const LinkRefused& e) {
        // The path is that of the link, not of the file below it that was asked for.
        EXPECT_EQ(e.path(), root / "data" / "assets");
        EXPECT_THAT(e.what(), ::testing::HasSubstr("link"));
    }
    EXPECT_THROW(requireRegularFileOrNothing(root / "data", "assets"), LinkRefused);
    EXPECT_THROW(requireRegularFileOrNothing(root.path(), "data"), LinkRefused)
        << "a folder is no regular file";
}
#endif

// The key file a second start made meanwhile stays: the rename gives way.
TEST(RenameWithoutReplacing, GivesWayToAFileAlreadyThere) {
    testing::TempDir root;
    testing::writeFile(root / "work", "mine");
    testing::writeFile(root / "secret.key", "theirs");

    EXPECT_FALSE(platform::renameWithoutReplacing(root / "work", root / "secret.key"));
    EXPECT_EQ(testing::readFile(root / "secret.key"), "theirs");
    EXPECT_EQ(testing::readFile(root / "work"), "mine");

    // The refused rename left "work" in place, so the same source can now move to a free name.
    EXPECT_TRUE(platform::renameWithoutReplacing(root / "work", root / "new.key"));
    EXPECT_EQ(testing::readFile(root / "new.key"), "mine");
    EXPECT_FALSE(fs::exists(root / "work"));
}

} // namespace
} // namespace corvanta
