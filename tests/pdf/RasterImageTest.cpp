/*
 * Checks that PNG and JPEG files become 8-bit RGB pixels, with alpha only where it matters, that
 * EXIF orientation is applied, and that oversized or damaged files are refused with a message.
 * Tests build their files in memory from a recipe whose sample function gives the value at each
 * position, and some then alter the bytes, for instance the declared size. Lists of cases feed the
 * parameterised suites, and each case supplies the name of its test. Files with an altered size
 * hold data for only a few pixels, so they are mainly probed rather than decoded.
 */
#include "ImageFixtures.h"

#include "pdf/RasterImage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

struct Rgba {
    int r, g, b, a;
};

// The three factors differ, so swapped rows, columns or channels change the value: one step in x
// adds 53, one in y 29, one in c 71, all modulo 256. For example x 4, y 2, c 2 gives 212 + 58 +
// 142 = 412, which wraps to 156.
unsigned pattern(int x, int y, int c) {
    return (x * 53 + y * 29 + c * 71) % 256;
}

// The expected colour is a plain function pointer, so the lambdas given for it can capture nothing
// and must work the colour out from x and y alone.
struct PngCase {
    const char* name;
    PngSpec picture;
    // What every pixel must decode to.
    Rgba (*expected)(int x, int y);
    // Tells whether the decoded image must carry alpha, which is not the same as the file having
    // an alpha channel: a channel that is opaque throughout has to be dropped.
    bool keepsAlpha;
    int tolerance = 0;
};

// The sample function returns raw values at the given bit depth: 0 to 3 for two bits, up to 65535
// for sixteen, and an index rather than a colour for a palette picture.
PngSpec picture(PngSpec::ColourType type, int depth, int width, int height, bool interlaced,
                std::function<unsigned(int, int, int)> sample) {
    PngSpec s;
    s.colourType = type;
    s.bitDepth = depth;
    s.width = width;
    s.height = height;
    s.interlaced = interlaced;
    s.sample = std::move(sample);
    return s;
}

// Uses other factors than pattern(), so alpha mixed up with a colour channel shows. The corner at
// 0,0 gets 0, fully transparent, and its neighbour to the right 61.
unsigned alphaPattern(int x, int y) {
    return (x * 61 + y * 17) % 256;
}

// Palette: red, green, blue, white; the first two partly transparent through tRNS.
constexpr std::array<Rgba, 4> kPalette = {
    {{255, 0, 0, 0}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 255}}};

std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    cases.push_back(
        {"rgb8", picture(PngSpec::Rgb, 8, 5, 3, false, pattern),
         [](int x, int y) {
             return Rgba{int(pattern(x, y, 0)), int(pattern(x, y, 1)), int(pattern(x, y, 2)), 255};
         },
         false});
    cases.push_back({"rgba8",
                     picture(PngSpec::Rgba, 8, 5, 3, false,
                             [](int x, int y, int c) {
                                 return c == 3 ? alphaPattern(x, y) : pattern(x, y, c);
                             }),
                     [](int x, int y) {
                         return Rgba{int(pattern(x, y, 0)), int(pattern(x, y, 1)),
                                     int(pattern(x, y, 2)), int(alphaPattern(x, y))};
                     },
                     true});
    cases.push_back({"grey8", picture(PngSpec::Grey, 8, 5, 3, false, pattern),
                     [](int x, int y) {
                         const int v = int(pattern(x, y, 0));
                         return Rgba{v, v, v, 255};
                     },
                     false});
    cases.push_back({"greyAlpha8",
                     picture(PngSpec::GreyAlpha, 8, 5, 3, false,
                             [](int x, int y, int c) {
                                 // In this colour type channel 1 is alpha, where in RGBA it is
                                 // channel 3.
                                 return c == 1 ? alphaPattern(x, y) : pattern(x, y, 0);
                             }),
                     [](int x, int y) {
                         const int v = int(pattern(x, y, 0));
                         return Rgba{v, v, v, int(alphaPattern(x, y))};
                     },
                     true});
    // Eleven one-bit pixels take two bytes a row with five bits left over, so a decoder that ran
    // on into the padding would shift the next row. The bit 1 must become 255, not 1.
    cases.push_back({"grey1",
                     picture(PngSpec::Grey, 1, 11, 3, false,
                             [](int x, int y, int) { return unsigned((x + y) % 2); }),
                     [](int x, int y) {
                         const int v = (x + y) % 2 * 255;
                         return Rgba{v, v, v, 255};
                     },
                     false});
    // Two-bit values are stretched to the full range by 85: 0, 1, 2, 3 become 0, 85, 170, 255.
    // Seven pixels fill 14 bits, leaving two bits of padding in each row.
    cases.push_back({"grey2",
                     picture(PngSpec::Grey, 2, 7, 3, false,
                             [](int x, int y, int) { return unsigned((x + y) % 4); }),
                     [](int x, int y) {
                         const int v = (x + y) % 4 * 85;
                         return Rgba{v, v, v, 255};
                     },
                     false});
    // Multiplying by 257 repeats the byte in both halves of the sample: 53 becomes 13621, or
    // 0x3535. Taking the high byte and scaling by division therefore agree, and the tolerance of 1
    // leaves room for rounding.
    cases.push_back(
        {"rgb16",
         picture(PngSpec::Rgb, 16, 5, 3, false,
                 [](int x, int y, int c) { return pattern(x, y, c) * 257; }),
         [](int x, int y) {
             return Rgba{int(pattern(x, y, 0)), int(pattern(x, y, 1)), int(pattern(x, y, 2)), 255};
         },
         false, 1});
    // The interlacing pattern repeats every 8 pixels, so 11 x 9 runs into a second tile in both
    // directions and the passes have rows of uneven length.
    cases.push_back(
        {"rgb8Interlaced", picture(PngSpec::Rgb, 8, 11, 9, true, pattern),
         [](int x, int y) {
             return Rgba{int(pattern(x, y, 0)), int(pattern(x, y, 1)), int(pattern(x, y, 2)), 255};
         },
         false});
    cases.push_back({"rgba16Interlaced",
                     picture(PngSpec::Rgba, 16, 11, 9, true,
                             [](int x, int y, int c) {
                                 return (c == 3 ? alphaPattern(x, y) : pattern(x, y, c)) * 257;
                             }),
                     [](int x, int y) {
                         return Rgba{int(pattern(x, y, 0)), int(pattern(x, y, 1)),
                                     int(pattern(x, y, 2)), int(alphaPattern(x, y))};
                     },
                     true, 1});

    PngSpec palette = picture(PngSpec::Palette, 8, 5, 3, false,
                              [](int x, int y, int) { return unsigned((x + y) % 4); });
    for (const Rgba& entry : kPalette)
        palette.palette.insert(palette.palette.end(), {std::uint8_t(entry.r), std::uint8_t(entry.g),
                                                       std::uint8_t(entry.b)});
    // Shorter than the palette on purpose: entries without a tRNS value count as opaque, so blue
    // and white must come out with alpha 255.
    palette.trns = {0, 128};
    cases.push_back(
        {"palette8WithTrns", palette, [](int x, int y) { return kPalette[(x + y) % 4]; }, true});

    // With only three rows the third interlacing pass, which starts at row 4, is empty and has to
    // be skipped. The file's palette holds green, blue and white, so its index 0 is entry 1 of
    // kPalette.
    PngSpec palette4 = picture(PngSpec::Palette, 4, 7, 3, true,
                               [](int x, int y, int) { return unsigned((x + 2 * y) % 3); });
    for (int i = 0; i < 3; ++i)
        palette4.palette.insert(palette4.palette.end(),
                                {std::uint8_t(kPalette[i + 1].r), std::uint8_t(kPalette[i + 1].g),
                                 std::uint8_t(kPalette[i + 1].b)});
    cases.push_back({"palette4Interlaced", palette4,
                     [](int x, int y) {
                         // Entry 1 of kPalette carries alpha 128 for the case above, but this file
                         // has no tRNS chunk, so the expected alpha is set back to opaque.
                         Rgba c = kPalette[(x + 2 * y) % 3 + 1];
                         c.a = 255;
                         return c;
                     },
                     false});

    // Columns step by 0x20, so column 2 alone has the value 0x40 and must be clear, while its
    // neighbours 0x20 and 0x60 stay opaque. A grey key is stored as two bytes, high byte first,
    // even at eight bits.
    PngSpec keyed =
        picture(PngSpec::Grey, 8, 5, 3, false, [](int x, int, int) { return unsigned(x * 0x20); });
    keyed.trns = {0x00, 0x40}; // the grey value 0x40 is fully transparent
    cases.push_back({"greyColourKey", keyed,
                     [](int x, int) {
                         const int v = x * 0x20;
                         return Rgba{v, v, v, v == 0x40 ? 0 : 255};
                     },
                     true});

    cases.push_back(
        {"opaqueRgbaDropsAlpha",
         picture(PngSpec::Rgba, 8, 5, 3, false,
                 [](int x, int y, int c) { return c == 3 ? 255u : pattern(x, y, c); }),
         [](int x, int y) {
             return Rgba{int(pattern(x, y, 0)), int(pattern(x, y, 1)), int(pattern(x, y, 2)), 255};
         },
         false});
    return cases;
}

// GoogleTest finds this overload by argument type and uses it in its messages; without it the case
// would be printed as raw bytes.
void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

class PngDecoding : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecoding, EveryPixelDecodesToRgbAndAlpha) {
    const PngCase& c = GetParam();
    TempDir dir;
    writeBytes(dir / "image.png", encodePng(c.picture));

    const RasterImage image = RasterImage::load(dir / "image.png");

    ASSERT_EQ(image.width, c.picture.width);
    ASSERT_EQ(image.height, c.picture.height);
    // The sizes are asserted, not just expected, because the loops below index the buffers by
    // width and height and would read past the end of a shorter one.
    ASSERT_EQ(image.rgb.size(), std::size_t(c.picture.width * c.picture.height * 3));
    ASSERT_EQ(image.hasAlpha(), c.keepsAlpha);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba want = c.expected(x, y);
            const std::size_t i = std::size_t(y * image.width + x);
            if (image.hasAlpha()) {
                ASSERT_NEAR(image.alpha[i], want.a, c.tolerance) << "alpha at " << x << "," << y;
            }
            if (want.a == 0)
                continue; // the colour under a fully transparent pixel does not matter
            ASSERT_NEAR(image.rgb[i * 3], want.r, c.tolerance) << "red at " << x << "," << y;
            ASSERT_NEAR(image.rgb[i * 3 + 1], want.g, c.tolerance) << "green at " << x << "," << y;
            ASSERT_NEAR(image.rgb[i * 3 + 2], want.b, c.tolerance) << "blue at " << x << "," << y;
        }
    }
}

// Test names must be unique within the suite and made of letters and digits, so a new case needs a
// name of that kind.
INSTANTIATE_TEST_SUITE_P(Variants, PngDecoding, ::testing::ValuesIn(pngCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Quadrants of four colours; JPEG is lossy, so the centre of each is compared loosely.
constexpr std::array<std::array<int, 3>, 4> kQuadrants = {
    {{200, 30, 40}, {20, 180, 60}, {30, 40, 210}, {240, 240, 240}}};

// Numbers the quarters row by row: 24,8 gives 1 and 8,24 gives 2. The borders at 16 fall on the
// edge of a 16 x 16 pixel unit, the size used when chroma is halved both ways, so no unit mixes
// two colours.
int quadrant(int x, int y) {
    return (x >= 16 ? 1 : 0) + (y >= 16 ? 2 : 0);
}

struct JpegCase {
    const char* name;
    JpegRecipe::Colour colour;
    bool progressive;
};

void PrintTo(const JpegCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegDecoding : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDecoding, ColoursSurviveTheRoundTrip) {
    const JpegCase& c = GetParam();
    JpegRecipe jpeg;
    jpeg.width = 32;
    jpeg.height = 32;
    jpeg.colour = c.colour;
    jpeg.progressive = c.progressive;
    jpeg.sample = [colour = c.colour](int x, int y, int component) -> unsigned {
        const auto& rgb = kQuadrants[quadrant(x, y)];
        if (colour == JpegRecipe::Grey)
            return unsigned(rgb[0]);
        if (colour == JpegRecipe::Rgb)
            return unsigned(rgb[component]);
        // Adobe-inverted CMYK with no black: the stored value is 255 - ink = the RGB value.
        return component == 3 ? 255u : unsigned(rgb[component]);
    };
    TempDir dir;
    writeBytes(dir / "photo.jpg", encodeJpeg(jpeg));

    const RasterImage image = RasterImage::load(dir / "photo.jpg");

    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    EXPECT_FALSE(image.hasAlpha());
    // One point near the middle of each quarter, far enough from the borders that smoothing
    // between the colours does not reach it.
    for (const auto& [x, y] : {std::pair{8, 8}, {24, 8}, {8, 24}, {24, 24}}) {
        const auto& rgb = kQuadrants[quadrant(x, y)];
        const std::size_t i = std::size_t(y * 32 + x) * 3;
        for (int k = 0; k < 3; ++k) {
            // A grey file was filled from the red value of each quarter, and decoding must repeat
            // that value in all three channels.
            const int want = c.colour == JpegRecipe::Grey ? rgb[0] : rgb[k];
            EXPECT_NEAR(image.rgb[i + k], want, 12) << "component " << k << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, JpegDecoding,
                         ::testing::Values(JpegCase{"grey", JpegRecipe::Grey, false},
                                           JpegCase{"baselineColour", JpegRecipe::Rgb, false},
                                           JpegCase{"progressiveColour", JpegRecipe::Rgb, true},
                                           JpegCase{"progressiveGrey", JpegRecipe::Grey, true},
                                           JpegCase{"adobeCmyk", JpegRecipe::AdobeCmyk, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files that declare far more pixels than they hold, as a fuzzer makes them: refused from the
// header, before anything is allocated for the size.
struct DeclaredSizeCase {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* reason;
};

void PrintTo(const DeclaredSizeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::uint8_t> smallJpeg() {
    JpegRecipe picture;
    picture.sample = [](int x, int y, int c) {
        return unsigned(x * 8 + y * 4 + c * 50) % 256;
    };
    return encodeJpeg(picture);
}

// A PNG signature and header followed by a text chunk that claims 2 GB.
std::vector<std::uint8_t> pngWithHugeTextChunk() {
    std::vector<std::uint8_t> file = solidPng(4, 4, 1, 2, 3);
    // Keeps the 8 signature bytes and the 25 of the header chunk: 4 for the length, 4 for the
    // type, 13 of data and 4 of checksum. The picture data is cut off.
    file.resize(8 + 25);
    // A chunk opens with its length, high byte first, and then its type. 0x7FFFFFFF is the
    // greatest length PNG permits, and nothing of it follows.
    file.insert(file.end(), {0x7F, 0xFF, 0xFF, 0xFF, 'z', 'T', 'X', 't'});
    return file;
}

// Each reason is the beginning of the message, so it may stop early. 100000 x 100000 is ten
// thousand million pixels and no longer fits 32 bits. 2000000 x 1 is only two megapixels, so the
// limit on a side has to catch it.
std::vector<DeclaredSizeCase> declaredSizeCases() {
    return {
        {"jpeg65500", declaringSize(smallJpeg(), 65500, 65500),
         "The image declares 65500 x 65500 pixels, more than the 200 megapixels drawn at most"},
        {"jpeg20000", declaringSize(smallJpeg(), 20000, 20000),
         "The image declares 20000 x 20000 pixels"},
        {"png100000", declaringSize(solidPng(4, 4, 1, 2, 3), 100000, 100000),
         "The image declares 100000 x 100000 pixels, more than the 100 megapixels drawn at most"},
        {"pngTooWide", declaringSize(solidPng(4, 4, 1, 2, 3), 2'000'000, 1),
         "The image declares 2000000 x 1 pixels, more than the 1000000 a side may have"},
        {"pngHugeTextChunk", pngWithHugeTextChunk(),
         "PNG image cannot be decoded: the file ends before the image data does"},
    };
}

class DeclaredSizes : public ::testing::TestWithParam<DeclaredSizeCase> {};

TEST_P(DeclaredSizes, AreRefusedFromTheHeader) {
    const DeclaredSizeCase& c = GetParam();
    ASSERT_LT(c.file.size(), 1000u) << "the fixture stays small";
    // Both ways in are tried, because a caller may decode without probing first and must get the
    // same refusal.
    for (const bool decodeToo : {false, true}) {
        try {
            if (decodeToo)
                RasterImage::decode(c.file, c.name);
            else
                RasterImage::probe(c.file, c.name);
            ADD_FAILURE() << "accepted";
        } catch (const ImageError& e) {
            // rfind at position 0 yields 0 only if the message starts with the reason.
            EXPECT_EQ(std::string(e.what()).rfind(c.reason, 0), 0u) << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, DeclaredSizes, ::testing::ValuesIn(declaredSizeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One byte per pixel, so 10000 x 10000 comes to about 95 MB and stays within the 128 MB allowed
// for PNG pixels; RGB of that size would need 286 MB.
std::vector<std::uint8_t> greyPng() {
    PngSpec picture;
    picture.colourType = PngSpec::Grey;
    picture.sample = [](int, int, int) {
        return 90u;
    };
    return encodePng(picture);
}

// The sizes sit at or just under the limits: 16320 x 12240 is 199.8 megapixels of 200, 10000 x
// 10000 exactly 100, and 6500 x 6500 in RGB about 121 MB of 128. Tightening a limit makes this
// test fail.
TEST(DeclaredSizes, LargePhotosAndLogosUpToTheLimitsAreRead) {
    const struct {
        std::vector<std::uint8_t> file;
        int width, height;
    } cases[] = {
        {declaringSize(smallJpeg(), 8000, 6000), 8000, 6000},     // a 48-megapixel phone
        {declaringSize(smallJpeg(), 16320, 12240), 16320, 12240}, // 200 megapixels
        {declaringSize(greyPng(), 10000, 10000), 10000, 10000},
        {declaringSize(solidPng(4, 4, 1, 2, 3), 6500, 6500), 6500, 6500}, // RGB
    };
    for (const auto& c : cases) {
        const ImageInfo info = RasterImage::probe(c.file, "large");
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
    // The 48-megapixel file decodes, reduced, from what little data it has.
    const RasterImage reduced =
        RasterImage::decode(cases[0].file, RasterImage::probe(cases[0].file, "48"), 600, 450);
    EXPECT_EQ(reduced.width, 600);
    EXPECT_EQ(reduced.height, 450);
}

TEST(ImageLoading, TextChunksAreSkippedAndThePictureRead) {
    PngSpec picture;
    picture.sample = [](int, int, int c) {
        return c == 0 ? 200u : 10u;
    };
    picture.extraChunks = {{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'L', 'o', 'g', 'o'}},
                           {"zTXt", {'C', 0, 0, 0x78, 0x9C, 0xFF}}, // damaged: never inflated
                           {"iTXt", {'X', 0, 0, 0, 0, 0, 'x'}}};
    const RasterImage image = RasterImage::decode(encodePng(picture), "text.png");

    // The recipe's own size is 4 x 3 pixels with three channels, 36 bytes. The assertion also
    // guards the access to the first pixel below.
    ASSERT_EQ(image.rgb.size(), 4u * 3 * 3);
    EXPECT_EQ(image.rgb[0], 200);
}

// Quadrants red, green (top) and blue, white (bottom) of a 32 x 16 photo as stored.
std::vector<std::uint8_t> storedQuadrants() {
    JpegRecipe photo;
    photo.width = 32;
    photo.height = 16;
    photo.sample = [](int x, int y, int c) -> unsigned {
        static constexpr unsigned colours[4][3] = {
            {230, 20, 20}, {20, 230, 20}, {20, 20, 230}, {240, 240, 240}};
        return colours[(x >= 16 ? 1 : 0) + (y >= 8 ? 2 : 0)][c];
    };
    return encodeJpeg(photo);
}

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// Two neighbouring corners are enough to tell the orientations apart, as each of the eight tags
// puts this pair somewhere else. With tag 6 the stored first row stands on the right, so red is
// seen top right and green bottom right.
struct OrientationCase {
    int orientation;
    bool bigEndian;
    // Where the stored picture's top-left (red) and top-right (green) corners are seen, by
    // the meaning of the EXIF tag: which side the stored first row and column stand on.
    Corner red;
    Corner green;
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << c.orientation;
}

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, PhotosComeOutUpright) {
    const OrientationCase& c = GetParam();
    const RasterImage image = RasterImage::decode(
        withExifOrientation(storedQuadrants(), c.orientation, c.bigEndian), "photo.jpg");

    // Tags 5 to 8 swap the sides, so the stored 32 x 16 comes out as 16 x 32.
    const bool sideways = c.orientation >= 5;
    ASSERT_EQ(image.width, sideways ? 16 : 32);
    ASSERT_EQ(image.height, sideways ? 32 : 16);
    // Looks at the third pixel in from each edge, well inside its quarter: at width 16 these are
    // columns 2 and 13. Channels are only split at 128, since 230 and 20 stay on their sides of it
    // despite JPEG loss.
    const auto colourAt = [&](Corner corner) {
        const int x = corner == TopRight || corner == BottomRight ? image.width - 3 : 2;
        const int y = corner == BottomLeft || corner == BottomRight ? image.height - 3 : 2;
        const std::uint8_t* p = &image.rgb[(std::size_t(y) * image.width + x) * 3];
        return std::array<int, 3>{p[0] > 128, p[1] > 128, p[2] > 128};
    };
    EXPECT_EQ(colourAt(c.red), (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(colourAt(c.green), (std::array<int, 3>{0, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Exif, Orientation,
                         ::testing::Values(OrientationCase{1, false, TopLeft, TopRight},
                                           OrientationCase{2, false, TopRight, TopLeft},
                                           OrientationCase{3, false, BottomRight, BottomLeft},
                                           OrientationCase{4, false, BottomLeft, BottomRight},
                                           OrientationCase{5, false, TopLeft, BottomLeft},
                                           OrientationCase{6, false, TopRight, BottomRight},
                                           OrientationCase{6, true, TopRight, BottomRight},
                                           OrientationCase{7, false, BottomRight, TopRight},
                                           OrientationCase{8, true, BottomLeft, TopLeft}),
                         [](const auto& info) {
                             // Tag 6 is tested in both byte orders, so the order is part of the
                             // name; the number alone would give two tests the same one.
                             return "tag" + std::to_string(info.param.orientation) +
                                    (info.param.bigEndian ? "Motorola" : "Intel");
                         });

std::vector<std::uint8_t> progressiveJpeg(JpegRecipe::Colour colour) {
    JpegRecipe picture;
    picture.colour = colour;
    picture.progressive = true;
    picture.sample = [](int x, int y, int c) {
        return unsigned(x * 8 + y * 4 + c * 50) % 256;
    };
    return encodeJpeg(picture);
}

struct CoefficientCase {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* reason; // empty: read
};

void PrintTo(const CoefficientCase& c, std::ostream* os) {
    *os << c.name;
}

// A progressive file is held whole as coefficients: 128 bytes per block of each component.
std::vector<CoefficientCase> coefficientCases() {
    // 14142 pixels make 1768 blocks a side, so one full component takes 1768 * 1768 * 128 bytes,
    // about 382 MB. Four give the 1526 MB of the first case; colour with chroma halved both ways
    // counts as one and a half, 572 MB. At 8000 pixels the same sum is 183 MB, below 192. The
    // baseline file is not held whole and passes at the size the others fail. All stay under 200
    // megapixels, so that limit does not interfere.
    return {
        {"cmyk14142", declaringSize(progressiveJpeg(JpegRecipe::AdobeCmyk), 14142, 14142),
         "The image needs 1526 MB to decode, more than the 192 MB allowed"},
        {"ycc14142", declaringSize(progressiveJpeg(JpegRecipe::Rgb), 14142, 14142),
         "The image needs 572 MB to decode"},
        {"ycc8000", declaringSize(progressiveJpeg(JpegRecipe::Rgb), 8000, 8000), ""},
        {"baseline14142", declaringSize(smallJpeg(), 14142, 14142), ""},
    };
}

class CoefficientMemory : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(CoefficientMemory, IsBoundedBeforeDecoding) {
    const CoefficientCase& c = GetParam();
    try {
        RasterImage::probe(c.file, c.name);
        // Reached only when the file was accepted, which is right just for the cases without a
        // reason.
        EXPECT_STREQ(c.reason, "") << "read";
    } catch (const ImageError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(c.reason, 0), 0u) << e.what();
        // An empty reason is a prefix of every message, so the check above would let a wrongly
        // refused file pass without this one.
        EXPECT_STRNE(c.reason, "") << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, CoefficientMemory, ::testing::ValuesIn(coefficientCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageLoading, AJpegOfMoreThanAHundredScansIsRefused) {
    JpegRecipe picture;
    picture.colour = JpegRecipe::Grey;
    picture.scanPerCoefficient = true; // 128 scans
    picture.sample = [](int x, int y, int) {
        return unsigned(x * 9 + y * 5) % 256;
    };
    const std::vector<std::uint8_t> file = encodeJpeg(picture);
    try {
        RasterImage::decode(file, "scans.jpg");
        ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
        EXPECT_STREQ(e.what(), "JPEG image cannot be decoded: the file has more than 100 scans");
    }
    // An ordinary progressive file also has several scans and must stay below the limit.
    EXPECT_EQ(RasterImage::decode(progressiveJpeg(JpegRecipe::Rgb), "ten.jpg").width, 16);
}

TEST(Orientation, TheExifBlockIsFoundBehindAnXmpOne) {
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    std::vector<std::uint8_t> payload(xmp.begin(), xmp.end());
    // A zero byte ends the identifier and separates it from the packet. EXIF and XMP both use APP1
    // segments, so the reader has to tell them apart by this identifier and go on looking when the
    // first one is not EXIF.
    payload.push_back(0);
    const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    payload.insert(payload.end(), packet.begin(), packet.end());
    const std::vector<std::uint8_t> file =
        withApp1(withExifOrientation(storedQuadrants(), 6), payload);

    const ImageInfo info = RasterImage::probe(file, "xmp.jpg");

    EXPECT_EQ(info.orientation, 6);
    // The stored photo is 32 x 16 and tag 6 is a quarter turn, so the upright width is the stored
    // height.
    EXPECT_EQ(info.uprightWidth(), 16);
}

// The orientation tag holds exactly one value. With another count the entry is not believed, and
// the photo is treated as upright, orientation 1, instead of being refused.
TEST(Orientation, AnEntryOfTheWrongCountIsIgnored) {
    for (const std::uint32_t count : {0u, 2u, 29953u}) {
        const std::vector<std::uint8_t> file =
            withExifOrientation(storedQuadrants(), 6, false, count);
        EXPECT_EQ(RasterImage::probe(file, "count.jpg").orientation, 1) << count;
    }
}

// Encodes a small picture first and then changes the size in its header, so the file stays tiny
// whatever width and height are asked for.
std::vector<std::uint8_t> png16(int width, int height, PngSpec::ColourType type) {
    PngSpec picture;
    picture.colourType = type;
    picture.bitDepth = 16;
    picture.sample = [](int, int, int) {
        return 40000u;
    };
    return declaringSize(encodePng(picture), static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height));
}

TEST(DeclaredSizes, PngPixelDataIsBoundedWhateverTheBitDepth) {
    // 10000 * 10000 pixels of four channels at two bytes are 800,000,000 bytes, or 762 MB of
    // 1,048,576 bytes each. The pixel count alone is exactly at the allowed 100 megapixels, so
    // only the byte limit can refuse this file.
    const std::string reason = "The image's pixels take 762 MB, more than the 128 MB drawn at most";
    const std::vector<std::uint8_t> deep = png16(10000, 10000, PngSpec::Rgba);
    // The signature and header chunk end at byte 33, so the first 40 bytes are enough for
    // checkHeader to reach the same verdict, in the same words, as probing the whole file.
    for (const bool whole : {false, true}) {
        try {
            if (whole)
                RasterImage::probe(deep, "deep.png");
            else
                RasterImage::checkHeader(std::span(deep).first(40), "deep.png");
            ADD_FAILURE() << "accepted";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.what(), reason);
        }
    }
    // 4096 * 4096 * 8 bytes is exactly 128 MB, so the limit itself is still allowed.
    EXPECT_NO_THROW(RasterImage::probe(png16(4096, 4096, PngSpec::Rgba), "4096.png"));
    EXPECT_THROW(RasterImage::probe(declaringSize(solidPng(4, 4, 1, 2, 3), 10000, 10000), "8"),
                 ImageError);
}

TEST(ImageLoading, AReducedInterlacedPngNeedsOnlyItsFirstPasses) {
    PngSpec picture;
    picture.width = 512;
    picture.height = 256;
    picture.interlaced = true;
    // Only the first of the seven passes is in the file. It holds every eighth pixel each way, 64
    // x 32 of the 512 x 256, which is still twice the 32 x 16 asked for below.
    picture.passesWritten = 1;
    picture.sample = [](int x, int, int c) {
        return c == 0 ? unsigned(x / 2) : 90u;
    };
    const std::vector<std::uint8_t> file = encodePng(picture);
    const ImageInfo info = RasterImage::probe(file, "interlaced.png");

    const RasterImage reduced = RasterImage::decode(file, info, 32, 16);

    ASSERT_EQ(reduced.width, 32);
    ASSERT_EQ(reduced.height, 16);
    // The first output pixel covers columns 0 to 15, where red runs from 0 to 7, and the last
    // covers 496 to 511, red 248 to 255. The first pass has just two columns of each, 0 and 8 or
    // 496 and 504, whose averages of 2 and 250 are still within the tolerance.
    EXPECT_NEAR(reduced.rgb[0], 4, 2);
    EXPECT_NEAR(reduced.rgb[std::size_t{31} * 3], 252, 2);
    EXPECT_EQ(reduced.rgb[1], 90);
    // At full size every pass is needed, so the same file that reduces well must fail here rather
    // than return a picture with gaps.
    EXPECT_THROW(RasterImage::decode(file, "interlaced.png"), ImageError) << "the rest is missing";
}

TEST(ImageLoading, UnreadableFilesFailWithAMessage) {
    TempDir dir;
    const std::vector<std::uint8_t> png = solidPng(8, 8, 1, 2, 3);
    // Cuts 12 bytes after the 33 of signature and header, so the size can be read but the picture
    // data cannot.
    const std::vector<std::uint8_t> truncatedPng(png.begin(), png.begin() + 45);
    // A correct signature followed by filler: the file is recognised as PNG and fails only once
    // its chunks are read.
    std::vector<std::uint8_t> badPng(png.begin(), png.begin() + 8);
    badPng.insert(badPng.end(), 64, 0xAB);
    // Starts with the JPEG start marker, but no usable segment follows.
    const std::vector<std::uint8_t> badJpeg = {0xFF, 0xD8, 0xFF, 0x00, 0x11, 0x22, 0x33};
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"text", text},
                 {"badPng", badPng},
                 {"truncatedPng", truncatedPng},
                 {"badJpeg", badJpeg}};

    for (const auto& c : cases) {
        writeBytes(dir / c.name, c.bytes);
        try {
            RasterImage::load(dir / c.name);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const ImageError& e) {
            // The wording is left open; what counts is that an ImageError with some text arrives
            // for each kind of damage.
            EXPECT_STRNE(e.what(), "") << c.name;
        }
    }
    // A file that cannot be opened is reported by the same exception type as a damaged one, so one
    // handler covers both.
    EXPECT_THROW(RasterImage::load(dir / "missing.png"), ImageError);
}

} // namespace
} // namespace corvanta::testing
