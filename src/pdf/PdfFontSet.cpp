/*
 * Turns text into runs of two-byte character codes and later embeds the glyphs those codes need.
 * For each character, shape() picks a face through choose() and gets its code from code(), or
 * notes that no face has it; width() measures by the same choice but records nothing. What code()
 * collects per face in used_ is what write() puts into the file, so all shaping has to come before
 * write(), and write() before the file's finish(). Codes start at 1, and code 0 is left to the
 * missing glyph.
 */
#include "pdf/PdfFontSet.h"

#include "pdf/PdfError.h"
#include "pdf/PdfFileWriter.h"
#include "pdf/Utf8.h"

#include <algorithm>
#include <span>

namespace corvanta {

namespace {

constexpr char32_t kSoftHyphen = 0x00AD;
// A ToUnicode map holds at most 100 entries per block.
constexpr std::size_t kCMapBlock = 100;

constexpr char kHex[] = "0123456789ABCDEF";

void appendHex16(std::string& out, unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 15];
}

// A character as UTF-16BE hex digits, as a ToUnicode map states it.
std::string utf16Hex(char32_t c) {
    std::string out;
    if (c < 0x10000) {
        appendHex16(out, c);
    } else {
        // Beyond the basic plane a character takes a surrogate pair: U+1F600 leaves 0xF600, whose
        // upper ten bits give D83D and lower ten DE00.
        const char32_t v = c - 0x10000;
        appendHex16(out, 0xD800 + (v >> 10));
        appendHex16(out, 0xDC00 + (v & 0x3FF));
    }
    return out;
}

// Pairs each code with its character: position i in the list has code i + 1, as code() numbers
// them. 250 characters make blocks of 100, 100 and 50.
std::string toUnicodeMap(const std::vector<char32_t>& characters) {
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t first = 0; first < characters.size(); first += kCMapBlock) {
        const std::size_t count = std::min(kCMapBlock, characters.size() - first);
        map += std::to_string(count) + " beginbfchar\n";
        for (std::size_t i = first; i < first + count; ++i) {
            map += '<';
            appendHex16(map, static_cast<unsigned>(i + 1));
            map += "> <" + utf16Hex(characters[i]) + ">\n";
        }
        map += "endbfchar\n";
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The six capital letters a subset font's name starts with, from what it holds: different
// subsets of one font in one reader's cache must not share a name.
std::string subsetTag(const std::string& name, const std::vector<char32_t>& characters) {
    // Each step folds in one value and multiplies, so the order of the characters counts too. The
    // tag then takes the hash's six lowest base-26 digits, lowest first, with 0 as A and 25 as Z.
    std::uint64_t hash = 14695981039346656037u;
    const auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211u;
    };
    for (const char c : name)
        mix(static_cast<unsigned char>(c));
    for (const char32_t c : characters)
        mix(c);
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += static_cast<char>('A' + hash % 26);
    return tag;
}

} // namespace

// The library is held by reference and must outlive this object; used_ has one slot per face,
// under the library's own indexes.
PdfFontSet::PdfFontSet(const FontLibrary& library)
    : library_(library)
    , used_(library.faces().size()) {}

std::string PdfFontSet::resourceName(std::size_t face) {
    return "F" + std::to_string(face + 1);
}

// A soft hyphen only marks where a word may break, which a line drawn whole never does.
bool PdfFontSet::drawn(char32_t c) {
    return c != kSoftHyphen;
}

// Takes the first face in the style's chain that has the character, so the chain's order is the
// order of preference. Control characters (below 0x20, and 0x7F to 0x9F) are not looked up and
// count as missing. A missing character gets the first face and the width of its missing glyph, so
// the chain must hold at least one face.
PdfFontSet::Choice PdfFontSet::choose(char32_t character, PdfFont font) const {
    const std::vector<std::size_t>& chain = library_.chain(font);
    const bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
    if (!control) {
        for (const std::size_t index : chain) {
            const FontFace& candidate = face(index);
            if (const auto glyph = candidate.glyph(character))
                return {index, false, *glyph, candidate.advance(*glyph)};
        }
    }
    return {chain.front(), true, 0, face(chain.front()).missingGlyphAdvance()};
}

// Gives a character the next free code of the chosen face on first use, and the same code after
// that. The emplace leaves an existing entry as it is, and the three lists grow together, so that
// position code - 1 means the same character in each.
std::uint16_t PdfFontSet::code(const Choice& choice, char32_t character) {
    Used& used = used_[choice.face];
    const auto [at, added] =
        used.codes.emplace(character, static_cast<std::uint16_t>(used.characters.size() + 1));
    if (added) {
        if (used.characters.size() >= 0xFFFE)
            throw PdfError("PDF drawing failed: too many different characters");
        used.characters.push_back(character);
        used.glyphs.push_back(choice.glyph);
        used.widths.push_back(choice.advance);
    }
    return at->second;
}

std::vector<PdfFontSet::Run> PdfFontSet::shape(std::string_view utf8, PdfFont font) {
    std::vector<Run> runs;
    for (const char32_t character : decodeUtf8(utf8)) {
        if (!drawn(character))
            continue;
        const Choice choice = choose(character, font);
        if (choice.missing) {
            if (missing_.find(character) == std::u32string::npos)
                missing_.push_back(character);
            // A missing character has a run of its own, with a width but no codes; the next
            // character found starts a new run even in the same face.
            runs.push_back({choice.face, true, {}, choice.advance});
            continue;
        }
        if (runs.empty() || runs.back().missing || runs.back().face != choice.face)
            runs.push_back({choice.face, false, {}, 0});
        const std::uint16_t cid = code(choice, character);
        // High byte first, as Identity-H reads them: code 258 becomes the bytes 1 and 2.
        runs.back().codes += static_cast<char>(cid >> 8);
        runs.back().codes += static_cast<char>(cid & 0xFF);
        runs.back().width += choice.advance;
    }
    return runs;
}

int PdfFontSet::width(std::string_view utf8, PdfFont font) const {
    int units = 0;
    for (const char32_t character : decodeUtf8(utf8)) {
        if (drawn(character))
            units += choose(character, font).advance;
    }
    return units;
}

std::string PdfFontSet::write(PdfFileWriter& file) const {
    std::string resources;
    for (std::size_t index = 0; index < used_.size(); ++index) {
        // A face that drew nothing is left out, also when it only lent its width to missing
        // characters.
        if (used_[index].characters.empty())
            continue;
        const std::size_t number = file.allocate();
        writeFace(file, index, number);
        resources += " /" + resourceName(index) + " " + PdfFileWriter::reference(number);
    }
    return resources.empty() ? std::string() : "/Font <<" + resources + " >>";
}

// A Type 0 font over a CIDFontType2 descendant: two-byte codes, each mapped to its glyph in
// the subset by /CIDToGIDMap and to its character by /ToUnicode.
void PdfFontSet::writeFace(PdfFileWriter& file, std::size_t index, std::size_t number) const {
    const FontFace& font = face(index);
    const Used& used = used_[index];
    const FontFace::Subset subset = font.subset(used.glyphs, used.characters);
    const std::string name =
        subsetTag(font.postScriptName(), used.characters) + "+" + font.postScriptName();
    const auto ref = PdfFileWriter::reference;

    const std::size_t program = file.allocate();
    // /Length1 is the font program's size before compression; the /Length that the writer adds is
    // the size after it.
    file.compressedStream(program, "/Length1 " + std::to_string(subset.program.size()),
                          subset.program);

    const FontFace::Box& box = font.boundingBox();
    const std::size_t descriptor = file.allocate();
    // Flags 32: the font's glyphs are a standard Latin set's, not symbols.
    file.object(descriptor,
                "<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [ " +
                    std::to_string(box.left) + " " + std::to_string(box.bottom) + " " +
                    std::to_string(box.right) + " " + std::to_string(box.top) + " ] /ItalicAngle " +
                    std::to_string(font.italicAngle()) + " /Ascent " +
                    std::to_string(font.ascent()) + " /Descent " + std::to_string(font.descent()) +
                    " /CapHeight " + std::to_string(font.capHeight()) + " /StemV " +
                    std::to_string(font.stemV()) + " /FontFile2 " + ref(program) + " >>");

    // Two bytes per code, high byte first, with room for code 0, which stays at glyph 0. Code 3
    // with subset glyph 5 sets bytes 6 and 7 to 0 and 5.
    std::string cidToGid(2 * (used.characters.size() + 1), '\0');
    for (std::size_t cid = 1; cid <= used.characters.size(); ++cid) {
        cidToGid[2 * cid] = static_cast<char>(subset.glyphs[cid - 1] >> 8);
        cidToGid[2 * cid + 1] = static_cast<char>(subset.glyphs[cid - 1] & 0xFF);
    }
    const std::size_t glyphMap = file.allocate();
    file.compressedStream(glyphMap, "", cidToGid);

    // One list of widths from code 0 on, so the missing glyph's comes first: 365, then 667 and
    // 722, are written as [ 0 [ 365 667 722 ] ].
    std::string widths = "[ 0 [ " + std::to_string(font.missingGlyphAdvance());
    for (const int width : used.widths)
        widths += " " + std::to_string(width);
    widths += " ] ]";
    const std::size_t descendant = file.allocate();
    file.object(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity)"
                                " /Supplement 0 >> /FontDescriptor " +
                                ref(descriptor) + " /W " + widths + " /CIDToGIDMap " +
                                ref(glyphMap) + " >>");

    const std::size_t toUnicode = file.allocate();
    file.compressedStream(toUnicode, "", toUnicodeMap(used.characters));

    file.object(number, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                            " /Encoding /Identity-H /DescendantFonts [ " + ref(descendant) +
                            " ] /ToUnicode " + ref(toUnicode) + " >>");
}

} // namespace corvanta
