/*
 * Checks that replacing a file in the data folder either takes full effect or leaves no trace. A
 * replacement is made for a target, copyFrom puts the chosen file there, and keep makes it final;
 * destroyed without keep, it undoes the copy. Most tests compare a snapshot of the whole folder,
 * so a leftover temporary file fails them as surely as wrong content. Where symbolic links exist,
 * links in the target's path must be refused.
 */
#include "common/FileReplacement.h"

#include "common/PathSafety.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

// Every entry below the folder with its content.
std::map<std::string, std::string> entriesIn(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // The iterator does not descend into linked folders. The link test has to come first, because
    // is_directory follows links and would report a linked folder as a plain one.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries[entry.path().lexically_relative(folder).generic_string()] =
            entry.is_symlink()     ? "-> link"
            : entry.is_directory() ? "<folder>"
                                   : readFile(entry.path());
    return entries;
}

class FileReplacementTest : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are built from it in declaration order.
    testing::TempDir root;
    fs::path data = root / "Corvanta";
    fs::path chosen = root / "Pictures" / "logo.png";

    void SetUp() override { writeFile(chosen, "the new logo"); }
};

TEST_F(FileReplacementTest, KeptTheNewCopyStaysAndNothingElse) {
    writeFile(data / "assets" / "company_logo_brand.png", "the earlier logo");
    {
        // The inner scope ends the replacement before the folder is examined, so whatever its
        // destructor does is part of the result.
        FileReplacement upload(data, "assets/company_logo_brand.png");
        upload.copyFrom(chosen);
        EXPECT_EQ(readFile(upload.path()), "the new logo");
        upload.keep();
    }
    EXPECT_EQ(entriesIn(data),
              (std::map<std::string, std::string>{
                  {"assets", "<folder>"}, {"assets/company_logo_brand.png", "the new logo"}}));
}

// The setting could not be saved: the earlier image is back under its name, and no copy stays.
TEST_F(FileReplacementTest, NotKeptTheEarlierFileComesBack) {
    writeFile(data / "assets" / "company_logo_brand.png", "the earlier logo");
    const auto before = entriesIn(data);
    {
        // Leaving the scope without keep is what triggers the undo.
        FileReplacement upload(data, "assets/company_logo_brand.png");
        upload.copyFrom(chosen);
    }
    EXPECT_EQ(entriesIn(data), before);
}

TEST_F(FileReplacementTest, NotKeptANewNameLeavesNoCopy) {
    // The existing file has another name than the target, so undoing means removing the new file,
    // with no earlier one to put back.
    writeFile(data / "assets" / "company_logo_old.png", "the earlier logo");
    const auto before = entriesIn(data);
    {
        FileReplacement upload(data, "assets/company_logo_brand.png");
        upload.copyFrom(chosen);
    }
    EXPECT_EQ(entriesIn(data), before);
}

TEST_F(FileReplacementTest, MakesTheMissingFolders) {
    // Nothing has been written below the data path yet, so both it and the assets folder are
    // missing.
    FileReplacement upload(data, "assets/company_logo_brand.png");
    upload.copyFrom(chosen);
    upload.keep();
    EXPECT_EQ(readFile(data / "assets" / "company_logo_brand.png"), "the new logo");
}

TEST_F(FileReplacementTest, AFailedCopyChangesNothing) {
    writeFile(data / "assets" / "company_logo_brand.png", "the earlier logo");
    const auto before = entriesIn(data);
    {
        FileReplacement upload(data, "assets/company_logo_brand.png");
        // The source does not exist, so the copy fails while an earlier file is already in place.
        EXPECT_THROW(upload.copyFrom(root / "missing.png"), std::runtime_error);
    }
    EXPECT_EQ(entriesIn(data), before);
}

#ifndef _WIN32
// One link placed on the way to the target, either as its folder or as the file itself.
struct LinkCase {
    const char* name;
    const char* link;  // inside the data folder
    const char* named; // what the refusal names, inside the data folder
};

class LinkInTheWay : public FileReplacementTest, public ::testing::WithParamInterface<LinkCase> {};

// Nothing is written where the link points, and the refusal names the link.
TEST_P(LinkInTheWay, IsRefusedNamingIt) {
    fs::create_directories(data / "assets");
    writeFile(root / "outside" / "company_logo_brand.png", "a file outside");
    const fs::path link = data / GetParam().link;
    // Makes room for the link: this removes the empty assets folder in one case and finds nothing
    // to remove in the other.
    fs::remove_all(link);
    if (std::string(GetParam().link) == "assets")
        fs::create_directory_symlink(root / "outside", link);
    else
        fs::create_symlink(root / "outside" / "company_logo_brand.png", link);
    const auto outside = entriesIn(root / "outside");
    const auto inside = entriesIn(data);

    // Both calls are inside the try, so the refusal may come from either. Catching it by hand
    // gives access to the path it carries.
    try {
        FileReplacement upload(data, "assets/company_logo_brand.png");
        upload.copyFrom(chosen);
        ADD_FAILURE() << "no refusal";
    } catch (const LinkRefused& e) {
        EXPECT_EQ(e.path(), data / GetParam().named);
    }
    EXPECT_EQ(entriesIn(root / "outside"), outside);
    EXPECT_EQ(entriesIn(data), inside);
}

const LinkCase links[] = {
    {"AssetsFolder", "assets", "assets"},
    {"TheFileItself", "assets/company_logo_brand.png", "assets/company_logo_brand.png"},
};

INSTANTIATE_TEST_SUITE_P(Links, LinkInTheWay, ::testing::ValuesIn(links),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace corvanta
