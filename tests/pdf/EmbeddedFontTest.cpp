// Each embedded subset checked against its own font program, as an archival validator does:
// every code's width in /W is the advance of the glyph /CIDToGIDMap sends it to, and that
// glyph is the one the subset's character map gives for the character /ToUnicode names. A
// wrong glyph number would still extract as the right text, so text checks cannot see it.

#include "PdfTestFixture.h"

#include "support/FileContents.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace corvanta::testing {
namespace {

std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// One embedded CIDFontType2 font as the file states it.
struct EmbeddedFont {
    std::string program;
    std::vector<int> widths;                 // by CID, from /W [ 0 [ ... ] ]
    std::vector<unsigned> glyphs;            // by CID, from /CIDToGIDMap
    std::map<unsigned, char32_t> characters; // by CID, from /ToUnicode
};

class EmbeddedFontCheck : public PdfTest {
protected:
    std::string streamData(const std::filesystem::path& pdf, const std::string& object) {
        return runCommand("qpdf --show-object=" + object + " --filtered-stream-data " +
                          quoted(pdf));
    }

    std::vector<EmbeddedFont> fontsOf(const std::filesystem::path& pdf) {
        // The dictionaries are plain objects; only streams are compressed.
        const std::string plain = readFile(pdf);
        std::vector<EmbeddedFont> fonts;
        const std::regex cidFont(R"(/FontDescriptor (\d+) 0 R /W \[ 0 \[ ([\d ]+) \] \])"
                                 R"( /CIDToGIDMap (\d+) 0 R)");
        for (auto it = std::sregex_iterator(plain.begin(), plain.end(), cidFont);
             it != std::sregex_iterator(); ++it) {
            EmbeddedFont font;
            std::istringstream widths((*it)[2].str());
            for (int w; widths >> w;)
                font.widths.push_back(w);
            const std::string map = streamData(pdf, (*it)[3]);
            for (std::size_t i = 0; i + 1 < map.size(); i += 2)
                font.glyphs.push_back(static_cast<unsigned char>(map[i]) << 8 |
                                      static_cast<unsigned char>(map[i + 1]));
            const std::string descriptor =
                runCommand("qpdf --show-object=" + (*it)[1].str() + " " + quoted(pdf));
            std::smatch program;
            EXPECT_TRUE(std::regex_search(descriptor, program, std::regex(R"(/FontFile2 (\d+))")));
            font.program = streamData(pdf, program[1]);
            fonts.push_back(std::move(font));
        }
        // The ToUnicode maps, in the same order as the fonts (each follows its descendant).
        const std::regex toUnicode(R"(/ToUnicode (\d+) 0 R)");
        std::size_t index = 0;
        for (auto it = std::sregex_iterator(plain.begin(), plain.end(), toUnicode);
             it != std::sregex_iterator() && index < fonts.size(); ++it, ++index) {
            const std::string cmap = streamData(pdf, (*it)[1]);
            const std::regex entry(R"(<([0-9A-F]{4})> <([0-9A-F]{4})>)");
            for (auto e = std::sregex_iterator(cmap.begin(), cmap.end(), entry);
                 e != std::sregex_iterator(); ++e)
                fonts[index].characters[std::stoul((*e)[1], nullptr, 16)] =
                    static_cast<char32_t>(std::stoul((*e)[2], nullptr, 16));
            fonts[index].characters.erase(0); // the code space range, <0000> <FFFF>
        }
        return fonts;
    }
};

TEST_F(EmbeddedFontCheck, WidthsAndGlyphsAgreeWithEachSubsetsProgram) {
    setting("company_name", "Zoë Łukasiewicz ₹ Αθηνά Жанна");
    const std::int64_t customer =
        store.addCustomer({"Nguyễn Thị Hương ★", "", "", "İstanbul ✓", std::nullopt});
    const PdfInspector pdf =
        print(store.addDocument(customer, {{{"Świętokrzyska ₽", 2, 2, 4}}, 0}));

    const std::vector<EmbeddedFont> fonts = fontsOf(dir / "document.pdf");
    ASSERT_EQ(fonts.size(), 4u); // Liberation Sans and DejaVu Sans, regular and bold

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const EmbeddedFont& font : fonts) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.program.data()),
                                     static_cast<FT_Long>(font.program.size()), 0, &face),
                  0);
        ASSERT_EQ(font.widths.size(), font.glyphs.size());
        ASSERT_EQ(font.characters.size() + 1, font.glyphs.size());
        for (std::size_t cid = 1; cid < font.glyphs.size(); ++cid) {
            const unsigned glyph = font.glyphs[cid];
            FT_Fixed advance = 0;
            ASSERT_EQ(FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance), 0);
            const double units = advance * 1000.0 / face->units_per_EM;
            EXPECT_LE(std::fabs(units - font.widths[cid]), 0.5) << "CID " << cid;
            const char32_t character = font.characters.at(static_cast<unsigned>(cid));
            EXPECT_EQ(FT_Get_Char_Index(face, character), glyph)
                << "CID " << cid << " U+" << std::hex << static_cast<unsigned>(character);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

} // namespace
} // namespace corvanta::testing
