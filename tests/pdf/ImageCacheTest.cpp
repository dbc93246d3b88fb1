// The process-wide cache of prepared branding pictures: found again by content, never stale,
// bounded, and failures are not remembered.

#include "ImageFixtures.h"

#include "pdf/ImageCache.h"
#include "pdf/RasterImage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace corvanta::testing {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own cache and the
// sizes it expects count only its own pictures.
class ImageCacheTest : public ::testing::Test {
protected:
    TempDir dir;
    ImageCache cache;

    // Prepared for a stamp's box.
    std::shared_ptr<const PreparedImage> load(const std::filesystem::path& path) {
        // A list with a single box, 144 points on each side.
        return cache.load(path, {{144, 144}});
    }

    std::filesystem::path file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeBytes(dir / name, bytes);
        return dir / name;
    }
};

TEST_F(ImageCacheTest, TheSameContentIsPreparedOnceWhateverItsPath) {
    const std::vector<std::uint8_t> red = solidPng(6, 4, 255, 0, 0);
    const auto first = load(file("logo.png", red));
    const auto again = load(dir / "logo.png");
    const auto copy = load(file("copy.png", red));

    // Equal pointers mean that the very same prepared picture was handed out, which equal pixels
    // alone would not show.
    EXPECT_EQ(again, first);
    EXPECT_EQ(copy, first);
    EXPECT_EQ(cache.size(), 1u);
    // Far smaller than the box allows, and not enlarged to fill it.
    EXPECT_EQ(first->width, 6);
    EXPECT_EQ(first->height, 4);
    EXPECT_FALSE(first->hasAlpha());
}

TEST_F(ImageCacheTest, TheSameContentForOtherBoxesIsPreparedForThem) {
    const std::filesystem::path photo = file("photo.png", solidPng(2000, 1000, 9, 9, 9));
    const auto stamp = load(photo);
    // The photo is twice as wide as high, so here the height of the box is the limit: 86.4 points
    // high makes 172.8 wide, and 172.8 / 72 * 300 = 720 pixels. In the stamp's square box the
    // width is the limit.
    const auto logo = cache.load(photo, {{216, 86.4}});

    EXPECT_NE(logo, stamp);
    EXPECT_EQ(stamp->width, 600); // 144 points at 300 pixels per inch
    EXPECT_EQ(logo->width, 720);  // 172.8 points
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(ImageCacheTest, AFileReplacedAtTheSamePathIsPreparedAnew) {
    // The same byte count, written at once: only the content tells them apart.
    const std::vector<std::uint8_t> redPng = solidPng(3, 1, 255, 0, 0);
    const std::vector<std::uint8_t> bluePng = solidPng(3, 1, 0, 0, 255);
    // Were the sizes to differ, a cache that looked only at path and size would pass as well.
    ASSERT_EQ(redPng.size(), bluePng.size());
    const auto red = load(file("logo.png", redPng));
    const auto blue = load(file("logo.png", bluePng));

    // red is still held here, so its address cannot have been used again for blue.
    EXPECT_NE(blue, red);
    EXPECT_NE(blue->colour, red->colour);
}

TEST_F(ImageCacheTest, AFileIsMatchedToTheCachedCopyOnlyByteForByte) {
    const std::vector<std::uint8_t> red = solidPng(3, 1, 255, 0, 0);
    std::vector<std::uint8_t> longer = red;
    longer.push_back(0);
    const std::filesystem::path path = file("logo.png", red);
    // Puts the content in the cache, so that read() has a copy to match against.
    load(path);
    const ImageCache::Content cached = cache.read(path);

    EXPECT_EQ(cache.read(path), cached) << "unchanged: the cached copy itself";
    EXPECT_EQ(cache.read(file("copy.png", red)), cached);
    // The first has another colour; the second is the cached content plus one byte, which a
    // comparison stopping at the cached length would miss.
    for (const auto& other : {solidPng(3, 1, 255, 0, 1), longer}) {
        writeBytes(path, other);
        const ImageCache::Content fresh = cache.read(path);
        EXPECT_NE(fresh, cached);
        EXPECT_EQ(*fresh, other);
    }
}

TEST_F(ImageCacheTest, FailuresAreNotRemembered) {
    // Starts like a PNG but breaks off within the signature.
    const std::filesystem::path path = file("stamp.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    EXPECT_THROW(load(path), ImageError);
    EXPECT_THROW(load(dir / "absent.png"), ImageError);
    EXPECT_THROW(load(dir.path()), ImageError);
    EXPECT_EQ(cache.size(), 0u);

    // The same path now holds a proper picture, which a remembered failure would hide.
    writeBytes(path, solidPng(2, 2, 0, 90, 0));
    EXPECT_EQ(load(path)->width, 2);
}

TEST_F(ImageCacheTest, OnlyTheMostRecentlyUsedPicturesAreKept) {
    const auto kept = load(file("kept.png", solidPng(1, 1, 1, 1, 1)));
    // The widths start at 2 and grow, so no picture has the content of another or of the 1 x 1 one
    // that is kept.
    for (std::size_t i = 0; i < ImageCache::kMaxEntries + 3; ++i) {
        const std::string name = "picture" + std::to_string(i) + ".png";
        load(file(name, solidPng(static_cast<int>(i) + 2, 1, 9, 9, 9)));
        // Used before every new one, so it stays the most recent.
        EXPECT_EQ(load(dir / "kept.png"), kept);
    }
    // kMaxEntries + 4 different pictures were loaded, counting the kept one, so four have been
    // dropped.
    EXPECT_EQ(cache.size(), ImageCache::kMaxEntries);
}

} // namespace
} // namespace corvanta::testing
