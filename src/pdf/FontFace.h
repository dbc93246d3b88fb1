#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_face_t;

namespace corvanta {

// One TrueType font file, read once: which characters it holds, every glyph's advance width
// and the measures a PDF font descriptor states, all in thousandths of the font size (the
// unit PDF text is measured in), and the font program itself for subsetting. Read-only once
// made, so one face serves documents written on any thread. Throws PdfError.
class FontFace {
public:
    // A glyph rectangle in thousandths of the font size, from the glyph origin.
    struct Box {
        int left = 0;
        int bottom = 0;
        int right = 0;
        int top = 0;
    };

    explicit FontFace(const std::filesystem::path& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The glyph that shows the character, if the font holds one.
    std::optional<std::uint16_t> glyph(char32_t character) const;
    int advance(std::uint16_t glyph) const;

    const std::string& postScriptName() const { return postScriptName_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; } // negative, below the baseline
    int capHeight() const { return capHeight_; }
    int italicAngle() const { return italicAngle_; }
    int stemV() const { return stemV_; }
    const Box& boundingBox() const { return boundingBox_; }
    // The outline of the font's missing-glyph box, and its advance.
    const Box& missingGlyphBox() const { return missingGlyphBox_; }
    int missingGlyphAdvance() const { return advance(0); }

    // The font program with only these glyphs (and the missing glyph, which every font keeps
    // first), and for each of them in order its number in the subset.
    struct Subset {
        std::vector<std::uint8_t> program;
        std::vector<std::uint16_t> glyphs;
    };
    Subset subset(std::span<const std::uint16_t> glyphs,
                  std::span<const char32_t> characters) const;

private:
    struct HbFaceRelease {
        void operator()(hb_face_t* face) const;
    };

    void readMetrics(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file);

    std::filesystem::path file_;
    std::unique_ptr<hb_face_t, HbFaceRelease> subsetSource_;
    std::unordered_map<char32_t, std::uint16_t> glyphs_;
    std::vector<int> advances_; // by glyph
    std::string postScriptName_;
    int ascent_ = 0;
    int descent_ = 0;
    int capHeight_ = 0;
    int italicAngle_ = 0;
    int stemV_ = 0;
    Box boundingBox_;
    Box missingGlyphBox_;
};

} // namespace corvanta
