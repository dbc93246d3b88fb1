// Branding files are read only when they are regular files within the size limit, and their
// header is checked before the rest is read.

#include "ImageFixtures.h"

#include "pdf/BrandingImages.h"
#include "pdf/ImageFile.h"
#include "pdf/RasterImage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace corvanta::testing {
namespace {

// Gives the text of the refusal, or an empty string when the file is read without one. Exceptions
// other than ImageError pass through to the test.
std::string failureOf(const std::filesystem::path& file) {
    try {
        RasterImage::readFile(file);
    } catch (const ImageError& e) {
        return e.what();
    }
    return "";
}

#ifndef _WIN32
TEST(ImageFile, APipeOrADeviceIsRefusedUnread) {
    TempDir dir;
    const std::filesystem::path pipe = dir / "logo.png";
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    // /dev/zero is the opposite case: it opens at once but has no end.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {pipe, std::filesystem::path("/dev/zero")}) {
        EXPECT_EQ(failureOf(path), "Image file is not a regular file: " + path.string());
    }
    // As the logo the pipe is an error that names both the role and the path.
    try {
        BrandingImages::load(pipe.string(), "", "");
        ADD_FAILURE() << "a pipe was drawn";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Logo " + pipe.string() +
                                             " cannot be drawn: Image file is not a regular "
                                             "file: " +
                                             pipe.string());
    }
    // In the other two places the same pipe raises nothing, and the stamp is simply left out.
    EXPECT_EQ(BrandingImages::load("", pipe.string(), pipe.string()).stamp, nullptr);
}
#endif

TEST(ImageFile, AFileBeyondTheLimitIsRefusedBeforeItIsRead) {
    TempDir dir;
    const std::filesystem::path huge = dir / "huge.png";
    writeBytes(huge, solidPng(4, 4, 1, 2, 3));
    // The file starts as a proper PNG, so its size is the only ground for refusing it.
    std::filesystem::resize_file(huge, ImageFile::kMaxBytes + 1); // sparse: nothing written

    // One byte over the limit is given as 65 MB because the size is rounded up; rounded down, the
    // message would call 64 MB more than 64 MB.
    EXPECT_EQ(failureOf(huge), "The image file holds 65 MB, more than the 64 MB drawn at most");
}

std::vector<std::uint8_t> greyJpeg() {
    // Only the sample is set; size and colour space are the recipe's defaults.
    JpegRecipe grey;
    grey.sample = [](int, int, int) {
        return 128u;
    };
    return encodeJpeg(grey);
}

TEST(ImageFile, TheHeaderIsCheckedBeforeTheRest) {
    TempDir dir;
    const struct {
        const char* name;
        std::vector<std::uint8_t> header;
        std::string reason;
    } cases[] = {
        {"gif", {'G', 'I', 'F', '8', '9', 'a'}, "Not a PNG or JPEG image"},
        {"png", declaringSize(solidPng(4, 4, 1, 2, 3), 100000, 100000),
         "The image declares 100000 x 100000 pixels"},
        {"jpeg", declaringSize(greyJpeg(), 20000, 20000), "The image declares 20000 x 20000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What follows the header would take long to read, and is never looked at.
        std::vector<std::uint8_t> file = c.header;
        // Exactly at the limit, which the size check still lets through, so the refusal has to
        // come from the header.
        file.resize(ImageFile::kMaxBytes, 0);
        writeBytes(dir / c.name, file);

        const std::string reason = failureOf(dir / c.name);
        // Searching backwards from position 0 can match only there, so this asks whether the
        // message starts with the reason.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_THROW(RasterImage::checkHeader(c.header, c.name), ImageError);
    }
}

TEST(ImageFile, AHeaderThatGoesOnPastTheFirstBytesIsReadWhole) {
    // An APP1 segment as large as it can be, twice, before the frame header.
    const std::vector<std::uint8_t> padding(0xFFFF - 2, 'x');
    // Each segment takes 2 bytes of marker, 2 of length and 65533 of content, so the frame header
    // lies more than 131074 bytes into the file.
    const std::vector<std::uint8_t> file = withApp1(withApp1(greyJpeg(), padding), padding);
    ASSERT_GT(file.size(), ImageFile::kHeaderBytes);
    TempDir dir;
    writeBytes(dir / "padded.jpg", file);

    // The first bytes end before the frame header, and that alone must not count as an error;
    // load() then has to read on to find the width.
    EXPECT_NO_THROW(RasterImage::checkHeader(std::span(file).first(ImageFile::kHeaderBytes), "p"));
    EXPECT_EQ(RasterImage::load(dir / "padded.jpg").width, 16);
}

} // namespace
} // namespace corvanta::testing
