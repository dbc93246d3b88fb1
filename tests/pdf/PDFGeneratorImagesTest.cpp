// Logo, signature and stamp: fitted into their boxes, drawn with transparency, and left out
// (or, for the logo, failing the writer) when unreadable.

#include "ImageFixtures.h"
#include "PdfTestFixture.h"

#include "pdf/PDFGenerator.h"
#include "pdf/RasterImage.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <string>
#include <utility>

namespace corvanta::testing {
namespace {

std::string inQuotes(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The objects pdfimages lists for the pictures of a kind ("image", "smask"): one line per
// placement, naming the object drawn.
std::set<int> objectsOf(const std::string& list, const std::string& type) {
    // A set, because a picture drawn in several places is listed once per placement with the same
    // object number.
    std::set<int> objects;
    // After page, number and type come seven columns (width, height, colour, components, bits,
    // encoding, interpolation), then the object's number and its generation, 0. The leading
    // newline is not consumed by the match before, so consecutive lines are all found.
    const std::regex line(R"(\n +\d+ +\d+ +(\w+) +(?:\S+ +){7}(\d+) +0 )");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), line);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[1] == type)
            objects.insert(std::stoi((*it)[2]));
    }
    return objects;
}

// Most tests put a generated picture behind the logo, signature or stamp setting, print an invoice
// and read the placements or pixels back from the PDF.
class PdfImages : public PdfTest {
protected:
    // Returns the path as text, the form in which the settings take it; writing the same name
    // again replaces the picture.
    std::string imageFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeBytes(dir / name, bytes);
        return (dir / name).string();
    }

    // x and y are the picture's lower left corner in points, counted from the bottom of the page.
    static void expectPlacement(const PdfImagePlacement& got, const PdfImagePlacement& want) {
        EXPECT_NEAR(got.x, want.x, 0.01);
        EXPECT_NEAR(got.y, want.y, 0.01);
        EXPECT_NEAR(got.width, want.width, 0.01);
        EXPECT_NEAR(got.height, want.height, 0.01);
    }
};

TEST_F(PdfImages, LogoIsFittedAndMovesTheHeaderRuleAndCustomerBlock) {
    struct Case {
        int pixelWidth, pixelHeight;
        double width, height;
    };
    // The box is 216 x 86.4 points, and the smaller of the two ratios counts: 4 x 2 pixels allow
    // 54 or 43.2, so 43.2 gives 172.8 x 86.4; 200 x 20 allow 1.08 or 4.32, so 1.08 gives 216 x
    // 21.6.
    const Case cases[] = {
        {4, 2, 172.8, 86.4},    // small: enlarged until it touches the box's height
        {1000, 400, 216, 86.4}, // large: reduced
        {200, 20, 216, 21.6},   // short: the rule rises into the contact block
        {216, 35, 216, 35},     // 35 points high: the same header as without a logo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight));
        const std::string name = "logo" + std::to_string(c.pixelWidth) + ".png";
        setting("logo_path", imageFile(name, solidPng(c.pixelWidth, c.pixelHeight, 200, 0, 0)));
        const PdfInspector pdf = print(invoice({}), name + ".pdf");

        const std::vector<PdfImagePlacement> placed = pdf.imagePlacements();
        ASSERT_EQ(placed.size(), 1u);
        // The logo hangs from a fixed top edge, so a taller one reaches further down and y is the
        // top less the height.
        const double top = kPageHeight - 40;
        expectPlacement(placed[0], {50, top - c.height, c.width, c.height});
        // With 86.4 points of height and a top of 801.89, this is 700.49; the rule is then
        // expected at 690.49 and the customer block at 640.49.
        const double headerBottom = top - c.height - 15;
        EXPECT_NEAR(pdf.strokes().at(0).y1, headerBottom - 10, 0.01);
        EXPECT_NEAR(pdf.only("Bill To:").baseline, headerBottom - 60, 0.02);
    }
}

TEST_F(PdfImages, SignatureAndStampAreFittedAtTheirFixedPlaces) {
    // Three to one fills the signature's 180-point width and is 60 high; the square below fills
    // the stamp's 144 x 144.
    setting("signature_path", imageFile("signature.png", solidPng(3, 1, 0, 0, 90)));
    setting("stamp_path", imageFile("stamp.png", solidPng(1, 1, 0, 90, 0)));

    const PdfInspector pdf = print(invoice({}));

    const std::vector<PdfImagePlacement> placed = pdf.imagePlacements();
    // The signature is drawn before the stamp, and the indices below rely on that order.
    ASSERT_EQ(placed.size(), 2u);
    expectPlacement(placed[0], {70, 100, 180, 60});
    expectPlacement(placed[1], {kPageWidth - 188, 70, 144, 144});
    // The signature line sits on the signature's top edge less 2 points: 170 - height.
    EXPECT_NEAR(pdf.strokes().back().y1, 110, 0.01);
    EXPECT_NEAR(pdf.only("Authorized Signature").baseline, 95, 0.02);
    EXPECT_TRUE(pdf.contains("Official Stamp"));
}

TEST_F(PdfImages, TransparencyIsKept) {
    PngSpec halfClear;
    halfClear.width = 2;
    halfClear.height = 1;
    halfClear.colourType = PngSpec::Rgba;
    // Channel 3 is the alpha. The clear pixel is red as well, so a lost mask would show up as red
    // on the right half.
    halfClear.sample = [](int x, int, int c) -> unsigned {
        if (c == 3)
            return x == 0 ? 255 : 0;
        return c == 0 ? 255 : 0;
    };
    setting("stamp_path", imageFile("stamp.png", encodePng(halfClear)));

    const PdfInspector pdf = print(invoice({}));

    // Drawn 144 x 72 at (407.28, 70): the left half red, the right half shows the page.
    EXPECT_EQ(pdf.pixelAt(1, kPageWidth - 188 + 36, 106), "#FF0000");
    // 36 and 108 are the middles of the two 72-point halves; white is the page showing through.
    EXPECT_EQ(pdf.pixelAt(1, kPageWidth - 188 + 108, 106), "#FFFFFF");
}

TEST_F(PdfImages, EmbeddedSamplesAreExactlyTheDecodedPicture) {
    // Odd sizes and noisy samples with partial transparency: every row and every byte counts.
    PngSpec noisy;
    // 37 x 13 gives 481 pixels: 1,443 colour bytes and 481 mask bytes, sizes at which a padded or
    // shifted row would show.
    noisy.width = 37;
    noisy.height = 13;
    noisy.colourType = PngSpec::Rgba;
    noisy.sample = [](int x, int y, int c) {
        // The mixed term x * y makes neighbouring rows differ by more than a constant: at x = 1, y
        // = 1 the alpha is 504 % 256 = 248.
        return static_cast<unsigned>((x * 97 + y * 61 + c * 113 + x * y * 7) % 256);
    };
    const std::string path = imageFile("stamp.png", encodePng(noisy));
    setting("stamp_path", path);

    print(invoice({}));
    // pdfimages numbers its output from the given prefix: x-000.png is the picture and x-001.png
    // its mask.
    runCommand("pdfimages -png " + inQuotes(dir / "document.pdf") + " " + inQuotes(dir / "x"));

    const RasterImage source = RasterImage::load(path);
    // Without alpha there would be no mask to extract, and the comparison below would have nothing
    // to compare.
    ASSERT_TRUE(source.hasAlpha());
    EXPECT_EQ(RasterImage::load(dir / "x-000.png").rgb, source.rgb);
    // The soft mask comes out as a grey picture, which the decoder widens to RGB.
    const RasterImage mask = RasterImage::load(dir / "x-001.png");
    // Three equal bytes stand for one mask sample, so it is enough to compare the first of each
    // three.
    ASSERT_EQ(mask.rgb.size(), source.alpha.size() * 3);
    for (std::size_t i = 0; i < source.alpha.size(); ++i)
        ASSERT_EQ(mask.rgb[i * 3], source.alpha[i]) << "alpha sample " << i;
}

TEST_F(PdfImages, AReplacedImageFileIsDrawnAnew) {
    const std::vector<std::uint8_t> red = solidPng(3, 1, 255, 0, 0);
    const std::vector<std::uint8_t> blue = solidPng(3, 1, 0, 0, 255);
    // With equal length and the same path, neither can give the change away; the writer has to
    // notice the new content.
    ASSERT_EQ(red.size(), blue.size());
    const std::string path = imageFile("logo.png", red);
    setting("logo_path", path);
    setting("stamp_path", path);
    // One invoice is printed twice, so the two pages differ by the picture alone.
    const std::int64_t id = invoice({});
    using Colours = std::pair<std::string, std::string>;
    // The middles of the logo (50, 729.89, 216 x 72) and of the stamp (407.28, 70, 144 x 48).
    const auto colours = [](const PdfInspector& pdf) {
        return Colours(pdf.pixelAt(1, 158, 765), pdf.pixelAt(1, kPageWidth - 188 + 72, 94));
    };

    EXPECT_EQ(colours(print(id, "red.pdf")), Colours("#FF0000", "#FF0000"));
    writeBytes(path, blue);
    EXPECT_EQ(colours(print(id, "blue.pdf")), Colours("#0000FF", "#0000FF"));
}

TEST_F(PdfImages, TheSameImagesTwiceInARowGiveTheSamePage) {
    PngSpec ring;
    ring.width = 40;
    ring.height = 20;
    ring.colourType = PngSpec::Rgba;
    // The alpha is a checkerboard of 4 x 4 pixel squares: at x = 0, y = 0 the sum is even and the
    // square clear, at x = 4, y = 0 it is odd and opaque.
    ring.sample = [](int x, int y, int c) -> unsigned {
        if (c == 3)
            return (x / 4 + y / 4) % 2 ? 255 : 0;
        return static_cast<unsigned>(x * 6 + c * 40);
    };
    setting("logo_path", imageFile("logo.png", solidPng(60, 24, 20, 120, 200)));
    setting("signature_path", imageFile("signature.png", encodePng(ring)));
    setting("stamp_path", imageFile("stamp.png", encodePng(ring)));
    const std::int64_t id = invoice({{"Widget", 2, 10, 20}});

    // Both files are kept under their own names, so they can be rendered side by side afterwards.
    print(id, "first.pdf");
    print(id, "second.pdf");

    const auto rendered = [&](const char* name) {
        // Without an output name pdftoppm writes the picture to standard output; at 72 pixels per
        // inch one pixel is one point.
        return runCommand("pdftoppm -r 72 " + inQuotes(dir / name));
    };
    const std::string first = rendered("first.pdf");
    // Two failed renderings would both be empty and therefore equal, so the first must hold
    // something.
    EXPECT_FALSE(first.empty());
    // The comparison is wrapped in EXPECT_TRUE so that a failure does not print two whole binary
    // pictures.
    EXPECT_TRUE(first == rendered("second.pdf")) << "the two renderings differ";
}

TEST_F(PdfImages, JpegBrandingIsDrawn) {
    JpegRecipe photo;
    photo.width = 40;
    photo.height = 20;
    photo.sample = [](int, int, int c) {
        return c == 2 ? 200u : 20u;
    };
    const std::string path = imageFile("logo.jpg", encodeJpeg(photo));
    setting("logo_path", path);
    // One 40 x 20 file serves both boxes: the logo is enlarged 4.32 times to 172.8 x 86.4, the
    // signature 3.6 times to 144 x 72.
    setting("signature_path", path);

    const PdfInspector pdf = print(invoice({}));

    const std::vector<PdfImagePlacement> placed = pdf.imagePlacements();
    ASSERT_EQ(placed.size(), 2u);
    expectPlacement(placed[0], {50, kPageHeight - 40 - 86.4, 172.8, 86.4});
    expectPlacement(placed[1], {70, 100, 144, 72});
}

TEST_F(PdfImages, OneFileInSeveralPlacesIsEmbeddedOnce) {
    PngSpec ring;
    ring.width = 30;
    ring.height = 30;
    ring.colourType = PngSpec::Rgba;
    ring.sample = [](int x, int, int c) {
        return c == 3 ? (x < 15 ? 255u : 0u) : 120u;
    };
    const std::vector<std::uint8_t> bytes = encodePng(ring);
    const std::string path = imageFile("brand.png", bytes);
    // The same bytes under a second name: sharing has to go by content, since the paths differ.
    const std::string copy = imageFile("copy.png", bytes);
    setting("logo_path", path);
    setting("signature_path", path);
    setting("stamp_path", copy);

    const PdfInspector pdf = print(invoice({}));

    // Three placements but, as the listing shows, one picture object and one mask object behind
    // them.
    EXPECT_EQ(pdf.imagePlacements().size(), 3u);
    const std::string list = runCommand("pdfimages -list " + inQuotes(dir / "document.pdf"));
    EXPECT_EQ(objectsOf(list, "image").size(), 1u) << list;
    EXPECT_EQ(objectsOf(list, "smask").size(), 1u) << list;
}

TEST_F(PdfImages, APhoneFileIsStoredOnceAsJpegAtPrintSize) {
    JpegRecipe photo;
    photo.width = 1200;
    photo.height = 900;
    photo.sample = [](int x, int y, int c) {
        // The gradient differs per channel and wraps at 256, so the photo has real detail to
        // compress.
        return unsigned(x / 3 + y / 5 + c * 40) % 256;
    };
    const std::string path = imageFile("photo.jpg", encodeJpeg(photo));
    // In their boxes the 4:3 photo measures 115.2 x 86.4 as logo, 96 x 72 as signature and 144 x
    // 108 as stamp. The stamp is the largest, so the shared copy is sized for it.
    for (const char* slot : {"logo_path", "signature_path", "stamp_path"})
        setting(slot, path);

    print(invoice({}));

    const std::string list = runCommand("pdfimages -list " + inQuotes(dir / "document.pdf"));
    EXPECT_EQ(objectsOf(list, "image").size(), 1u) << list;
    // The stamp's 144 x 108 points at 300 pixels per inch.
    EXPECT_TRUE(std::regex_search(list, std::regex(R"( image +600 +450 +rgb +3 +8 +jpeg )")))
        << list;
}

TEST_F(PdfImages, APhotoTakenUprightPrintsUpright) {
    // Stored sideways, 64 x 32: left half red, right half blue; the camera's tag says to
    // turn it a quarter clockwise, which puts red on top.
    JpegRecipe stored;
    stored.width = 64;
    stored.height = 32;
    stored.sample = [](int x, int, int c) -> unsigned {
        return x < 32 ? (c == 0 ? 230u : 20u) : (c == 2 ? 230u : 20u);
    };
    setting("stamp_path", imageFile("stamp.jpg", withExifOrientation(encodeJpeg(stored), 6)));

    const PdfInspector pdf = print(invoice({}));

    // Upright 32 x 64: fitted to 72 x 144 at (407.28, 70).
    const std::vector<PdfImagePlacement> placed = pdf.imagePlacements();
    ASSERT_EQ(placed.size(), 1u);
    expectPlacement(placed[0], {kPageWidth - 188, 70, 72, 144});
    // JPEG changes colours slightly, so only the first hex digit of red and of blue is judged. In
    // #RRGGBB these are characters 1 and 5, and as letters sort after digits, anything from '8' on
    // means at least half strength: 230 is E6 and counts, 20 is 14 and does not.
    const auto channelsAt = [&](double x, double y) {
        const std::string colour = pdf.pixelAt(1, x, y);
        return std::string{colour[1] >= '8' ? 'R' : '-', colour[5] >= '8' ? 'B' : '-'};
    };
    // The picture spans 70 to 214 in height, so 178 lies in the middle of its upper half and 106
    // in that of its lower half.
    EXPECT_EQ(channelsAt(kPageWidth - 188 + 36, 70 + 108), "R-");
    EXPECT_EQ(channelsAt(kPageWidth - 188 + 36, 70 + 36), "-B");
}

TEST_F(PdfImages, UnreadableOrMissingSignatureAndStampAreLeftOutSilently) {
    // The first four bytes look like a PNG and the rest does not, so the file exists but cannot be
    // decoded.
    const std::string damaged = imageFile("damaged.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const std::string missing = (dir / "nowhere.png").string();
    // Here the image data is intact and the header alone claims ten thousand million pixels.
    const std::string huge =
        imageFile("huge.png", declaringSize(solidPng(4, 4, 1, 2, 3), 100000, 100000));
    for (const std::string& path : {damaged, missing, huge}) {
        setting("signature_path", path);
        setting("stamp_path", path);
        const PdfInspector pdf = print(invoice({}));

        EXPECT_TRUE(pdf.imagePlacements().empty()) << path;
        // A signature 60 points high puts this line at 110; with no picture it falls back to its
        // own fixed height, and the caption stays 15 points below it.
        EXPECT_NEAR(pdf.strokes().back().y1, 100, 0.01) << "signature line stays at 100";
        EXPECT_NEAR(pdf.only("Authorized Signature").baseline, 85, 0.02);
        // The caption belongs to the page and not to the picture, so it is printed even without a
        // stamp.
        EXPECT_TRUE(pdf.contains("Official Stamp"));
    }
}

TEST_F(PdfImages, MissingLogoFileGivesTheHeaderWithoutLogo) {
    // A logo path that leads nowhere counts as no logo, unlike a logo file that is there but
    // damaged, which makes the writer fail.
    setting("logo_path", (dir / "gone.png").string());

    const PdfInspector pdf = print(invoice({}));

    EXPECT_TRUE(pdf.imagePlacements().empty());
    EXPECT_NEAR(pdf.only("Bill To:").baseline, kYStart, 0.02);
}

TEST_F(PdfImages, ImageDimensionsFitTheBoxOrAreTheBoxItself) {
    const PDFGenerator generator(store.db());
    const std::string wide = imageFile("wide.png", solidPng(400, 100, 1, 1, 1));
    const std::string tiny = imageFile("tiny.png", solidPng(10, 10, 1, 1, 1));
    // Four bytes that match no picture format: the file can be opened but yields no size.
    const std::string garbage = imageFile("garbage.png", {'n', 'o', 'p', 'e'});
    JpegRecipe sideways;
    sideways.width = 40;
    sideways.height = 10;
    sideways.sample = [](int, int, int) {
        return 99u;
    };
    // Stored 40 x 10, seen 10 x 40.
    const std::string turned =
        imageFile("turned.jpg", withExifOrientation(encodeJpeg(sideways), 6));
    // Readable pictures keep their proportions: 400 x 100 in 216 x 86.4 is scaled by 0.54 to 216 x
    // 54, and 10 x 10 in 180 x 72 grows to 72 x 72. The garbage and the absent file give the box
    // back unchanged. The turned photo counts as 10 x 40 and becomes 36 x 144.
    const struct {
        std::string path;
        double maxWidth, maxHeight, width, height;
    } cases[] = {
        {wide, 216, 86.4, 216, 54},  {wide, 100, 100, 100, 25},
        {tiny, 144, 144, 144, 144},  {tiny, 180, 72, 72, 72},
        {garbage, 180, 72, 180, 72}, {(dir / "absent.png").string(), 144, 144, 144, 144},
        {turned, 144, 144, 36, 144},
    };
    for (const auto& c : cases) {
        const ImageSize size = generator.get_image_dimensions(c.path, c.maxWidth, c.maxHeight);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.path << " in " << c.maxWidth;
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.path << " in " << c.maxWidth;
    }
}

} // namespace
} // namespace corvanta::testing
