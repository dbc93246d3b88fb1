// Print-ready copies of the branding pictures kept in the assets folder: made at upload or at
// the first print, found by the original's content, and the only thing a document reads.

#include "ImageFixtures.h"

#include "pdf/BrandingImages.h"
#include "pdf/ImageCache.h"
#include "pdf/PreparedImageStore.h"
#include "pdf/RasterImage.h"

#include "support/FileContents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

class PreparedImageStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path assets = dir / "assets";
    PreparedImageStore store{assets};

    // The cache is shared by the whole process, so a picture prepared in one test would otherwise
    // still be there for the next and hide what the folder holds.
    void SetUp() override { ImageCache::shared().clear(); }
    void TearDown() override { ImageCache::shared().clear(); }

    std::filesystem::path original(const std::string& name,
                                   const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(assets);
        writeBytes(assets / name, bytes);
        return assets / name;
    }

    // Needs the assets folder to exist, since the iterator throws otherwise; original() creates
    // it. The names are sorted because a directory is listed in no fixed order.
    std::vector<std::string> copies() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(assets)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (name.rfind("prepared-", 0) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A document's pictures in a process that has prepared none yet.
    BrandingImages print(const std::filesystem::path& logo) {
        ImageCache::shared().clear();
        return BrandingImages::load(logo.string(), "", "", assets);
    }
};

// Both uploads hold the same bytes, so the second must lead to the same file name as the first. A
// name taken from the original's file name would leave two copies here.
TEST_F(PreparedImageStoreTest, AnUploadKeepsOneCopyNamedByTheContent) {
    const std::vector<std::uint8_t> red = solidPng(40, 20, 255, 0, 0);
    const auto logo = original("company_logo_red.png", red);
    const auto stamp = original("official_stamp_red.png", red);

    prepareBrandingImage(logo, assets);
    prepareBrandingImage(stamp, assets);

    ASSERT_EQ(copies().size(), 1u) << "the same picture under two names";
    EXPECT_EQ(store.pathFor(red).filename().string(), copies()[0]);
    const std::optional<PreparedImage> kept = store.find(red);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 40);
    EXPECT_EQ(kept->colour, PreparedImage::prepare(red, "red", BrandingImages::kAllBoxes).colour);
}

TEST_F(PreparedImageStoreTest, ADocumentReadsOnlyTheKeptCopy) {
    const std::vector<std::uint8_t> photo = solidPng(40, 20, 255, 0, 0);
    const auto logo = original("company_logo_photo.png", photo);
    // A copy kept under the photo's content that shows something else: what is drawn tells
    // which of the two was read.
    const PreparedImage blue =
        PreparedImage::prepare(solidPng(30, 30, 0, 0, 255), "blue", BrandingImages::kAllBoxes);
    store.keep(photo, blue);

    const BrandingImages images = print(logo);

    ASSERT_TRUE(images.logo);
    EXPECT_EQ(images.logo->width, 30);
    EXPECT_EQ(images.logo->colour, blue.colour);
}

TEST_F(PreparedImageStoreTest, AnOldFileWithoutACopyGetsOneAtItsFirstPrint) {
    const std::vector<std::uint8_t> green = solidPng(50, 50, 0, 200, 0);
    const auto logo = original("company_logo_green.png", green);

    const BrandingImages first = print(logo);

    ASSERT_EQ(copies().size(), 1u);
    const std::optional<PreparedImage> kept = store.find(green);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->colour, first.logo->colour);
    // print() clears the cache first, so this second result comes from the folder again and must
    // match what the first print drew.
    EXPECT_EQ(print(logo).logo->colour, first.logo->colour);
}

// The path stays the same and only the bytes change, so a copy looked up by file name would still
// show red. The red copy is not removed, which is why two remain at the end.
TEST_F(PreparedImageStoreTest, AChangedPictureIsNeverShownFromTheOldCopy) {
    const auto logo = original("company_logo.png", solidPng(20, 20, 255, 0, 0));
    prepareBrandingImage(logo, assets);
    const std::vector<std::uint8_t> white = solidPng(20, 20, 255, 255, 255);
    writeBytes(logo, white); // replaced behind the program's back

    const BrandingImages images = print(logo);

    EXPECT_EQ(images.logo->colour,
              PreparedImage::prepare(white, "white", BrandingImages::kAllBoxes).colour);
    EXPECT_EQ(copies().size(), 2u);
}

TEST_F(PreparedImageStoreTest, ADamagedCopyIsPreparedAgain) {
    const std::vector<std::uint8_t> red = solidPng(40, 20, 255, 0, 0);
    const auto logo = original("company_logo.png", red);
    const PreparedImage wanted = PreparedImage::prepare(red, "red", BrandingImages::kAllBoxes);
    prepareBrandingImage(logo, assets);
    // The bytes of a good copy serve as the reference: each repaired file must equal them exactly,
    // so preparing the same picture twice has to give identical output.
    const std::string sound = readFile(store.pathFor(red));
    std::string flipped = sound;
    // Flips the lowest bit of the last byte. Length and opening bytes stay right, so a check of
    // those alone would accept this copy.
    flipped.back() = static_cast<char>(flipped.back() ^ 1);
    const struct {
        const char* name;
        std::string content;
    } cases[] = {{"empty", ""},
                 {"cut", sound.substr(0, sound.size() - 3)},
                 {"oneBitChanged", flipped},
                 {"otherFormat", "CVPRINT9" + sound.substr(8)}};
    // Each round overwrites the whole copy, so the cases do not depend on one another. find() must
    // refuse the damaged copy, and the print must then fall back to the original and replace it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(store.pathFor(red), c.content);
        EXPECT_FALSE(store.find(red));

        EXPECT_EQ(print(logo).logo->colour, wanted.colour);
        EXPECT_EQ(readFile(store.pathFor(red)), sound) << "written anew";
    }
}

TEST_F(PreparedImageStoreTest, APictureThatCannotBeDrawnFailsTheUploadAndKeepsNothing) {
    // The first four bytes of a PNG signature followed by bytes that do not belong to it, so there
    // is no picture to prepare.
    const auto damaged = original("company_logo.png", {0x89, 'P', 'N', 'G', 1, 2, 3});

    EXPECT_THROW(prepareBrandingImage(damaged, assets), ImageError);
    EXPECT_TRUE(copies().empty());
}

} // namespace
} // namespace corvanta::testing
