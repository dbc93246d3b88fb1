// Branding pictures prepared at print resolution: reduced to 300 pixels per inch of the size
// they are drawn at, a JPEG already that small kept as it is, a reduced photo stored as JPEG.

#include "ImageFixtures.h"

#include "pdf/BrandingImages.h"
#include "pdf/JpegDecoder.h"
#include "pdf/PreparedImage.h"
#include "pdf/RasterImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

using Encoding = PreparedImage::Encoding;

constexpr ImageSize kLogo = BrandingImages::kLogoBox;
constexpr ImageSize kSignature = BrandingImages::kSignatureBox;
constexpr ImageSize kStamp = BrandingImages::kStampBox;

// A point is 1/72 inch, so the logo's 115.2 x 86.4 points become 115.2 / 72 * 300 = 480 by 86.4 /
// 72 * 300 = 360 pixels. With several boxes the largest fit wins, here the stamp's 600 x 450. A
// picture is never enlarged: 300 x 200 stays as it is although the stamp box could take more.
TEST(PrintSize, IsThreeHundredPixelsPerInchOfTheLargestFittedBox) {
    const struct {
        int width, height;
        std::vector<ImageSize> boxes;
        PixelSize size;
    } cases[] = {
        // A 4:3 photo: 115.2 x 86.4 points as logo, 96 x 72 as signature, 144 x 108 as stamp.
        {4000, 3000, {kLogo}, {480, 360}},
        {4000, 3000, {kSignature}, {400, 300}},
        {4000, 3000, {kLogo, kSignature, kStamp}, {600, 450}},
        {10000, 10000, {kLogo}, {360, 360}},
        {2000, 100, {kLogo}, {900, 45}},  // a wide logo fills the box's width
        {300, 200, {kStamp}, {300, 200}}, // small enough already: kept
        {600, 450, {kStamp}, {600, 450}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreparedImage::printSize(c.width, c.height, c.boxes), c.size)
            << c.width << " x " << c.height << " in " << c.boxes.size() << " boxes";
    }
}

// A photograph's worth of detail and noise, so that it compresses as photographs do.
std::vector<std::uint8_t> noisyPhoto(int width, int height) {
    // The fixed seed gives the same noise on every run, so the encoding chosen for the photo
    // cannot vary between runs.
    std::mt19937 random(7);
    std::vector<unsigned> noise(static_cast<std::size_t>(width) * height * 3);
    for (unsigned& n : noise)
        n = random() % 12;
    JpegRecipe photo;
    photo.width = width;
    photo.height = height;
    // The gradient reaches 199 at most and the noise 11, so a sample stays at or below 210 and
    // fits a byte. The noise is captured by reference, so the recipe must be encoded before this
    // function returns.
    photo.sample = [&, width](int x, int y, int c) {
        return (x * 3 + y * 2 + c * 60) % 200 + noise[(std::size_t(y) * width + x) * 3 + c];
    };
    return encodeJpeg(photo);
}

// At 64 x 32 the picture lies well within the 900 x 360 pixels the logo box can take, so nothing
// calls for reducing it. The three recipes differ only in colour or in scan order, and neither may
// lead to the file being encoded again.
TEST(PreparedImage, AJpegAtItsPrintSizeGoesInAsItIs) {
    JpegRecipe small;
    small.width = 64;
    small.height = 32;
    small.sample = [](int x, int y, int c) {
        return unsigned(x * 4 + y + c * 30) % 256;
    };
    JpegRecipe grey = small;
    grey.colour = JpegRecipe::Grey;
    JpegRecipe progressive = small;
    progressive.progressive = true;
    for (const JpegRecipe& recipe : {small, grey, progressive}) {
        const std::vector<std::uint8_t> file = encodeJpeg(recipe);
        const PreparedImage prepared = PreparedImage::prepare(file, "small.jpg", {{kLogo}});

        EXPECT_EQ(prepared.encoding, Encoding::Dct);
        EXPECT_EQ(prepared.colour, file) << "the file's own bytes";
        EXPECT_EQ(prepared.components, recipe.colour == JpegRecipe::Grey ? 1 : 3);
        EXPECT_EQ(prepared.width, 64);
        EXPECT_FALSE(prepared.hasAlpha());
    }
}

// Size is not the reason here. The first file has four colour components where the result must
// have three, and the second needs a quarter turn, so the original bytes cannot be used for
// either.
TEST(PreparedImage, AJpegTurnedOrInCmykIsDecodedAndStoredAgain) {
    JpegRecipe cmyk;
    cmyk.colour = JpegRecipe::AdobeCmyk;
    cmyk.sample = [](int, int, int c) {
        return c == 3 ? 255u : 100u;
    };
    JpegRecipe plain;
    plain.sample = [](int x, int, int) {
        return unsigned(x * 10);
    };
    const std::vector<std::uint8_t> turned = withExifOrientation(encodeJpeg(plain), 6);
    for (const std::vector<std::uint8_t>& file : {encodeJpeg(cmyk), turned}) {
        const PreparedImage prepared = PreparedImage::prepare(file, "photo.jpg", {{kStamp}});

        EXPECT_NE(prepared.colour, file);
        EXPECT_EQ(prepared.components, 3);
    }
}

// The photo fits the stamp box at 600 x 450, half its size. The logo, 2.5 times as wide as high,
// reaches the logo box's full width and height together, 900 x 360.
TEST(PreparedImage, AReducedPhotoIsStoredAsJpegAndAFlatLogoAsFlate) {
    const PreparedImage photo =
        PreparedImage::prepare(noisyPhoto(1200, 900), "photo.jpg", {{kLogo, kSignature, kStamp}});
    const PreparedImage logo =
        PreparedImage::prepare(solidPng(1800, 720, 20, 90, 160), "logo.png", {{kLogo}});

    EXPECT_EQ(photo.encoding, Encoding::Dct);
    EXPECT_EQ(photo.width, 600);
    EXPECT_EQ(photo.height, 450);
    EXPECT_EQ(logo.encoding, Encoding::Flate);
    EXPECT_EQ(logo.width, 900);
    EXPECT_EQ(logo.height, 360);
}

TEST(PreparedImage, AReducedTransparentPictureKeepsItsAlpha) {
    PngSpec stamp;
    stamp.width = 1200;
    stamp.height = 1200;
    stamp.colourType = PngSpec::Rgba;
    stamp.sample = [](int x, int, int c) -> unsigned {
        // Halved to 600 pixels, the edge at column 600 falls exactly between output columns 299
        // and 300.
        if (c == 3)
            return x < 600 ? 255 : 0; // the right half clear
        return c == 0 ? 200 : 0;
    };
    const PreparedImage prepared =
        PreparedImage::prepare(encodePng(stamp), "stamp.png", {{kStamp}});

    EXPECT_EQ(prepared.width, 600);
    ASSERT_TRUE(prepared.hasAlpha());
    EXPECT_EQ(prepared.encoding, Encoding::Flate) << "flat red compresses best losslessly";
}

JpegRecipe smallPhoto() {
    JpegRecipe small;
    small.width = 64;
    small.height = 32;
    small.sample = [](int x, int y, int c) {
        return unsigned(x * 4 + y + c * 30) % 256;
    };
    return small;
}

// The file is small enough to be taken over byte for byte, so this shows that such a file is still
// checked by the decoder first.
TEST(PreparedImage, AJpegTheDecoderRefusesNeverGoesIn) {
    const std::vector<std::uint8_t> file = withSecondFrameHeader(encodeJpeg(smallPhoto()));
    try {
        PreparedImage::prepare(file, "two-frames.jpg", {{kLogo}});
        ADD_FAILURE() << "prepared";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("two SOF markers"), std::string::npos) << e.what();
    }
}

TEST(PreparedImage, AJpegDecodedOnlyWithRepairsIsStoredAgain) {
    std::vector<std::uint8_t> file = encodeJpeg(smallPhoto());
    // The subtraction is unsigned, so the encoded file must be longer than 200 bytes.
    file.resize(file.size() - 200); // the end of the scan and the end marker missing

    const PreparedImage prepared = PreparedImage::prepare(file, "cut.jpg", {{kLogo}});

    EXPECT_NE(prepared.colour, file);
    // Either encoding is accepted, since the choice is not the point here; if it is JPEG, the
    // stored bytes must run to a proper end.
    if (prepared.encoding == Encoding::Dct) {
        EXPECT_TRUE(cleanJpegLength(prepared.colour).has_value()) << "a whole JPEG file";
    }
}

TEST(PreparedImage, OnlyTheJpegUpToItsEndMarkerGoesIn) {
    const std::vector<std::uint8_t> picture = encodeJpeg(smallPhoto());
    std::vector<std::uint8_t> file = picture;
    // The filler contains no 0xFF, the byte that opens every JPEG marker, so the end marker of the
    // picture itself remains the last one in the file.
    file.insert(file.end(), 5000, 0xAB);

    const PreparedImage prepared = PreparedImage::prepare(file, "trailer.jpg", {{kLogo}});

    EXPECT_EQ(prepared.encoding, Encoding::Dct);
    EXPECT_EQ(prepared.colour, picture);
}

} // namespace
} // namespace corvanta::testing
