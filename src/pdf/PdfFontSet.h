#pragma once

#include "pdf/FontLibrary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvanta {

class PdfFileWriter;

// The fonts of one document: for each text drawn, which face shows each character, and
// which glyphs of each face the document uses, so that the file embeds just those. Within a
// face, each character gets its own character code (CID) in first-use order, so that text
// extraction gives back exactly the characters stored even where two share a glyph.
class PdfFontSet {
public:
    // A stretch of text in one face, or one character no face holds.
    struct Run {
        std::size_t face = 0;
        bool missing = false;
        std::string codes; // two bytes per character, big-endian CIDs
        int width = 0;     // thousandths of the font size
    };

    explicit PdfFontSet(const FontLibrary& library);

    // The runs that draw the text; records the glyphs and the missing characters.
    std::vector<Run> shape(std::string_view utf8, PdfFont font);
    // The text's advance in thousandths of the font size, as shape() lays it out.
    int width(std::string_view utf8, PdfFont font) const;

    const FontFace& face(std::size_t index) const { return *library_.faces()[index]; }
    // The page resource name of a face: "F1", "F2", ...
    static std::string resourceName(std::size_t face);

    // The characters no face holds, each once, in the order first drawn.
    const std::u32string& missingCharacters() const { return missing_; }

    // Writes every face that was used, subset, and gives the page resources' font entry
    // ("/Font << /F1 5 0 R >>"; empty when no text was drawn).
    std::string write(PdfFileWriter& file) const;

private:
    struct Choice {
        std::size_t face = 0;
        bool missing = false;
        std::uint16_t glyph = 0;
        int advance = 0;
    };
    struct Used {
        std::unordered_map<char32_t, std::uint16_t> codes;
        std::vector<char32_t> characters; // by code - 1
        std::vector<std::uint16_t> glyphs;
        std::vector<int> widths;
    };

    static bool drawn(char32_t character);
    Choice choose(char32_t character, PdfFont font) const;
    std::uint16_t code(const Choice& choice, char32_t character);
    void writeFace(PdfFileWriter& file, std::size_t face, std::size_t number) const;

    const FontLibrary& library_;
    std::vector<Used> used_; // by face
    std::u32string missing_;
};

} // namespace corvanta
