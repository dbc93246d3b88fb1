// The fonts the documents are drawn with: found in the folders given, measured in Helvetica's
// widths, and subset to what a document uses.

#include "pdf/FontLibrary.h"
#include "pdf/PdfError.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace corvanta::testing {
namespace {

// chain() holds indices into faces(), the first choice at the front and the fallbacks behind it.
// The reference points into the library, which has to outlive it.
const FontFace& primary(const FontLibrary& library, PdfFont font) {
    return *library.faces()[library.chain(font).front()];
}

TEST(FontLibrary, LiberationSansHasHelveticasWidths) {
    const FontLibrary& library = FontLibrary::shared();
    const FontFace& regular = primary(library, PdfFont::Helvetica);
    const FontFace& bold = primary(library, PdfFont::HelveticaBold);
    EXPECT_EQ(regular.postScriptName(), "LiberationSans");
    EXPECT_EQ(bold.postScriptName(), "LiberationSans-Bold");
    // Helvetica's AFM widths, which the layout was made with.
    const struct {
        char32_t character;
        int regular;
        int bold;
    } widths[] = {{U' ', 278, 278}, {U'a', 556, 556}, {U'W', 944, 944}, {U'M', 833, 833},
                  {U'i', 222, 278}, {U'€', 556, 556}, {U'1', 556, 556}, {U'.', 278, 278}};
    // Widths are in thousandths of the font size: W at 944 is about 11.3 points wide at 12 points.
    // Only the i differs between the columns, so it is the row that would show the two faces mixed
    // up.
    for (const auto& w : widths) {
        EXPECT_EQ(regular.advance(*regular.glyph(w.character)), w.regular)
            << static_cast<std::uint32_t>(w.character);
        EXPECT_EQ(bold.advance(*bold.glyph(w.character)), w.bold)
            << static_cast<std::uint32_t>(w.character);
    }
    EXPECT_EQ(library.chain(PdfFont::Helvetica).size(), 2u); // DejaVu Sans behind it
}

TEST(FontLibrary, ASubsetHoldsTheGlyphsAskedForInTheirOrder) {
    const FontFace& regular = primary(FontLibrary::shared(), PdfFont::Helvetica);
    // Not in the font's order, so that the order of the answer can be told from the order inside
    // the subset.
    const std::array<char32_t, 3> characters = {U'Z', U'ł', U'A'};
    std::array<std::uint16_t, 3> glyphs{};
    for (std::size_t i = 0; i < characters.size(); ++i)
        glyphs[i] = *regular.glyph(characters[i]);

    // The two arrays run in parallel: glyphs[i] draws characters[i], and subset.glyphs answers in
    // the same positions.
    const FontFace::Subset subset = regular.subset(glyphs, characters);

    ASSERT_EQ(subset.glyphs.size(), 3u);
    // The missing glyph stays first; the rest keep the font's order.
    EXPECT_GT(subset.glyphs[0], subset.glyphs[2]);
    // Glyph 0 is the missing glyph, so a real character starts at 1.
    EXPECT_GE(subset.glyphs[2], 1);
    EXPECT_LT(subset.program.size(), 8u * 1024);
    // The version tag of a TrueType file. The length 4 is given because the literal starts with a
    // null byte, which would otherwise end the string at once.
    EXPECT_EQ(std::string(subset.program.begin(), subset.program.begin() + 4),
              std::string("\0\1\0\0", 4));
}

TEST(FontLibrary, FoldersAreSearchedInOrderAndAMissingFontNamesItsPackage) {
    TempDir dir;
    EXPECT_THROW(
        {
            try {
                // The folder is still empty, so the first font looked for is the one named in the
                // message.
                FontLibrary library({dir.path()});
            } catch (const PdfError& e) {
                EXPECT_STREQ(e.what(), "The font LiberationSans-Regular.ttf cannot be found "
                                       "(Debian package fonts-liberation2)");
                // Thrown on, so that EXPECT_THROW still sees the type once the message has been
                // checked.
                throw;
            }
        },
        PdfError);

    // Found first in the given folder, without fallbacks there.
    std::vector<std::filesystem::path> folders = FontLibrary::systemFolders();
    // The result is used without a check for the end, so one of the system folders has to hold
    // this file.
    const std::filesystem::path bold =
        *std::find_if(folders.begin(), folders.end(), [](const std::filesystem::path& folder) {
            return std::filesystem::exists(folder / "LiberationSans-Bold.ttf");
        });
    // The bold font is stored under the regular one's name. The PostScript name comes from the
    // font's content, so reading "LiberationSans-Bold" for Helvetica proves that this folder's
    // file was taken.
    std::filesystem::copy_file(bold / "LiberationSans-Bold.ttf",
                               dir / "LiberationSans-Regular.ttf");
    std::filesystem::copy_file(bold / "LiberationSans-Bold.ttf", dir / "LiberationSans-Bold.ttf");
    const FontLibrary library({dir.path()});
    EXPECT_EQ(primary(library, PdfFont::Helvetica).postScriptName(), "LiberationSans-Bold");
    // No DejaVu file is here, and that shortens the chain from two to one instead of throwing as a
    // missing Liberation font does.
    EXPECT_EQ(library.chain(PdfFont::Helvetica).size(), 1u);
}

} // namespace
} // namespace corvanta::testing
