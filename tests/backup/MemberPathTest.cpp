/*
 * Checks how names of archive members become relative paths that stay inside the target folder,
 * and how folder entries are told from files.
 */
#include "backup/MemberPath.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

struct NameCase {
    const char* member;
    const char* expected; // generic form; "" when nothing is left
};

// Parts that are ".." are dropped, not resolved: "a/../../b" becomes "a/b", not "b". A drive
// letter goes only at the start, so "a/b:c" keeps its colon.
const NameCase NAME_CASES[] = {
    {"Corvanta.db", "Corvanta.db"},
    {"assets/sub/file.png", "assets/sub/file.png"},
    {"assets\\sub\\file.png", "assets/sub/file.png"},
    {"../x", "x"},
    {"..\\..\\x", "x"},
    {"a/../../b", "a/b"},
    {"/abs", "abs"},
    {"//server/share/x", "server/share/x"},
    {"C:\\x", "x"},
    {"c:/Windows/x", "Windows/x"},
    {"C:x", "x"},
    {"a/./b", "a/b"},
    {"a//b/", "a/b"},
    {"...", "..."},
    {"a/b:c", "a/b:c"},
    {"", ""},
    {"/", ""},
    {"..", ""},
    {"./../.\\", ""},
    {"C:", ""},
};

TEST(MemberPath, KeepsEveryNameInsideTheFolder) {
    for (const auto& c : NAME_CASES) {
        std::filesystem::path path = safeMemberPath(c.member);
        // Compared in generic form, so the expected text uses "/" on each platform.
        EXPECT_EQ(path.generic_string(), c.expected) << "member \"" << c.member << "\"";
        EXPECT_FALSE(path.has_root_path()) << c.member;
        for (const auto& component : path)
            EXPECT_NE(component, "..") << c.member;
    }
}

TEST(MemberPath, FolderEntriesEndWithASeparator) {
    // Both separators count, since an archive may have been written with either.
    EXPECT_TRUE(namesFolder("assets/"));
    EXPECT_TRUE(namesFolder("assets\\"));
    EXPECT_FALSE(namesFolder("assets"));
    EXPECT_FALSE(namesFolder(""));
}

} // namespace
} // namespace corvanta
