#include "common/PathText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Letters outside ASCII in folder and file names, as a user's own folders have them.
const char* const nonAscii = "Zoë/Rechnungen März/Ø ñ 東京 📄.pdf";

TEST(PathText, NonAsciiNamesRoundTrip) {
    EXPECT_EQ(utf8Text(pathFromUtf8(nonAscii)), nonAscii);
    EXPECT_EQ(utf8GenericText(pathFromUtf8(nonAscii)), nonAscii);
    EXPECT_EQ(utf8Text(pathFromUtf8(nonAscii).filename()), "Ø ñ 東京 📄.pdf");
}

TEST(PathText, GenericTextJoinsWithSlashes) {
    const std::filesystem::path path = pathFromUtf8("Zoë") / pathFromUtf8("März") / "a.png";
    EXPECT_EQ(utf8GenericText(path), "Zoë/März/a.png");
}

} // namespace
} // namespace corvanta
