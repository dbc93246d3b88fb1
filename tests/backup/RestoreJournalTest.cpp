/*
 * Checks the journal that records a restore's planned moves by writing plans to disk and reading
 * them back. Reading has three results: the same plan for a whole journal, no plan for a missing
 * or cut one, and an exception for one that is complete but holds a bad line. The tests take these
 * in turn, the last with one damaged line at a time.
 */
#include "backup/RestoreJournal.h"

#include "common/PathText.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

// The lists are the folders to create, the files to set aside and the files to place. The names
// hold a line break, backslashes and control characters, which would break a line-based format
// unless they are escaped.
RestorePlan oddNames() {
    return {{pathFromUtf8("assets"), pathFromUtf8("assets/new folder")},
            {pathFromUtf8("Corvanta.db"), pathFromUtf8("Corvanta.db-wal")},
            {pathFromUtf8("Corvanta.db"), pathFromUtf8("assets/new folder/line\nbreak.png"),
             pathFromUtf8("assets/back\\slash and \\n.png"), pathFromUtf8("assets/Ünïcödé €.png"),
             pathFromUtf8("assets/tab\tand\x7f.png")}};
}

TEST(RestoreJournal, GivesBackThePlanItWasWrittenWith) {
    testing::TempDir dir;
    writeRestoreJournal(dir / "journal", oddNames());

    EXPECT_EQ(readRestoreJournal(dir / "journal"), oddNames());
}

TEST(RestoreJournal, OneCutShortAnywhereOrMissingMeansNothingWasMoved) {
    testing::TempDir dir;
    writeRestoreJournal(dir / "whole", oddNames());
    const std::string whole = readFile(dir / "whole");

    EXPECT_EQ(readRestoreJournal(dir / "missing"), std::nullopt);
    // Tries each length from 0 to one byte short of the whole, so even a journal that lacks just
    // its last byte must count as unfinished.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        std::ofstream(dir / "cut", std::ios::binary | std::ios::trunc) << whole.substr(0, length);
        EXPECT_EQ(readRestoreJournal(dir / "cut"), std::nullopt) << length << " bytes";
    }
}

struct DamagedLine {
    const char* name;
    std::string line;
};

class DamagedJournal : public ::testing::TestWithParam<DamagedLine> {};

// Written whole and then changed: nothing in it can be trusted to undo the moves.
TEST_P(DamagedJournal, IsRefused) {
    testing::TempDir dir;
    // The header, the first entry and the closing "end" are all valid, so the line under test is
    // the one reason to refuse the journal.
    std::ofstream(dir / "journal", std::ios::binary)
        << "corvanta restore journal 1\nplace Corvanta.db\n"
        << GetParam().line << "\nend\n";

    EXPECT_THROW(readRestoreJournal(dir / "journal"), std::runtime_error);
}

// Raw control characters are refused although `oddNames` holds some, because a written journal
// carries them escaped. The NUL is appended as a single char, since a string literal would be cut
// there.
const DamagedLine damagedLines[] = {
    {"ClimbsOut", "place ../outside"},
    {"Absolute", "aside /etc/passwd"},
    {"EmptyName", "folder "},
    {"DotComponent", "place assets/./x"},
    {"UnknownKind", "move x"},
    {"NoName", "place"},
    {"BadEscape", "place a\\q"},
    // the file system would cut the name at the NUL: "assets/" would stand for the folder
    {"NulInName", std::string("place assets/") + '\0' + "new-logo.png"},
    {"EscapedNul", "place assets/\\x00new-logo.png"},
    {"ControlInName", "place assets/new\tlogo.png"},
    {"DeleteInName", "place assets/new\x7flogo.png"},
    {"ShortHexEscape", "place assets/\\x4"},
    {"BadHexEscape", "place assets/\\xzz"},
};

INSTANTIATE_TEST_SUITE_P(Lines, DamagedJournal, ::testing::ValuesIn(damagedLines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta
