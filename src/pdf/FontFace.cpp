#include "pdf/FontFace.h"

#include "pdf/PdfError.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace corvanta {

namespace {

// Larger than any font the documents use (DejaVu Sans is 740 KB); a bound on what is read.
constexpr std::uintmax_t kLargestFontFile = std::uintmax_t{64} * 1024 * 1024;

std::vector<std::uint8_t> readFontFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kLargestFontFile)
        throw PdfError("Cannot read the font " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw PdfError("Cannot read the font " + file.string());
    return bytes;
}

// FreeType's library and one face in it, released together.
class FreeTypeFace {
public:
    FreeTypeFace(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file) {
        if (FT_Init_FreeType(&library_) != 0)
            throw PdfError("Cannot start FreeType");
        if (FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                               &face_) != 0 ||
            !FT_IS_SFNT(face_) || !FT_HAS_HORIZONTAL(face_)) {
            FT_Done_FreeType(library_);
            throw PdfError("Not a TrueType font: " + file.string());
        }
    }
    ~FreeTypeFace() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face get() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

template <typename T, void (*Release)(T*)> struct HbRelease {
    void operator()(T* object) const { Release(object); }
};
using HbBlob = std::unique_ptr<hb_blob_t, HbRelease<hb_blob_t, hb_blob_destroy>>;
using HbFace = std::unique_ptr<hb_face_t, HbRelease<hb_face_t, hb_face_destroy>>;
using HbInput =
    std::unique_ptr<hb_subset_input_t, HbRelease<hb_subset_input_t, hb_subset_input_destroy>>;
using HbPlan =
    std::unique_ptr<hb_subset_plan_t, HbRelease<hb_subset_plan_t, hb_subset_plan_destroy>>;

// The tables a PDF reader never looks at in an embedded font: glyph substitution and
// positioning are the writer's business. Dropping them also keeps the subset to the glyphs
// asked for, where a ligature table would add every glyph it can form.
constexpr const char* kDroppedTables[] = {"GSUB", "GPOS", "GDEF", "kern", "morx", "JSTF", "MATH"};

} // namespace

void FontFace::HbFaceRelease::operator()(hb_face_t* face) const {
    hb_face_destroy(face);
}

FontFace::FontFace(const std::filesystem::path& file)
    : file_(file) {
    const std::vector<std::uint8_t> bytes = readFontFile(file);
    readMetrics(bytes, file);
    const HbBlob blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE,
                                     nullptr, nullptr));
    const HbFace face(hb_face_create(blob.get(), 0));
    // Prepared once, every document's subset is made several times faster.
    subsetSource_.reset(hb_subset_preprocess(face.get()));
    if (!subsetSource_ || hb_face_get_glyph_count(subsetSource_.get()) == 0)
        throw PdfError("Cannot prepare the font " + file.string() + " for subsetting");
}

FontFace::~FontFace() = default;

void FontFace::readMetrics(const std::vector<std::uint8_t>& bytes,
                           const std::filesystem::path& file) {
    const FreeTypeFace ft(bytes, file);
    const FT_Face face = ft.get();
    const double scale = 1000.0 / face->units_per_EM;
    const auto units = [scale](FT_Pos fontUnits) {
        return static_cast<int>(std::lround(static_cast<double>(fontUnits) * scale));
    };

    advances_.resize(static_cast<std::size_t>(face->num_glyphs));
    for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE, &advance) != 0)
            throw PdfError("Cannot read the glyph widths of " + file.string());
        advances_[static_cast<std::size_t>(glyph)] = units(advance);
    }
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
         c = FT_Get_Next_Char(face, c, &glyph)) {
        if (glyph <= 0xFFFF)
            glyphs_.emplace(static_cast<char32_t>(c), static_cast<std::uint16_t>(glyph));
    }

    if (const char* name = FT_Get_Postscript_Name(face))
        postScriptName_ = name;
    else
        throw PdfError("The font " + file.string() + " has no PostScript name");
    boundingBox_ = {units(face->bbox.xMin), units(face->bbox.yMin), units(face->bbox.xMax),
                    units(face->bbox.yMax)};
    // The typographic measures where the font states them: for Liberation Sans they are
    // Helvetica's within a hundredth of an em, so text keeps its boxes in readers.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ascent_ = units(os2 ? os2->sTypoAscender : face->ascender);
    descent_ = units(os2 ? os2->sTypoDescender : face->descender);
    capHeight_ = os2 && os2->version >= 2 ? units(os2->sCapHeight) : ascent_;
    // TrueType states no stem width; this estimate from the weight class is the usual one.
    const double weight = os2 ? os2->usWeightClass : 400;
    stemV_ = static_cast<int>(std::lround(50 + weight * weight / (65.0 * 65.0)));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    italicAngle_ =
        post ? static_cast<int>(std::lround(static_cast<double>(post->italicAngle) / 65536.0)) : 0;

    if (FT_Load_Glyph(face, 0, FT_LOAD_NO_SCALE) != 0)
        throw PdfError("Cannot read the missing glyph of " + file.string());
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    missingGlyphBox_ = {units(box.xMin), units(box.yMin), units(box.xMax), units(box.yMax)};
    if (missingGlyphBox_.right <= missingGlyphBox_.left ||
        missingGlyphBox_.top <= missingGlyphBox_.bottom) {
        // An empty missing glyph: a box of the capital letters' height.
        const int width = advance(0) > 0 ? advance(0) : 500;
        missingGlyphBox_ = {width / 8, 0, width - width / 8, capHeight_};
    }
}

std::optional<std::uint16_t> FontFace::glyph(char32_t character) const {
    const auto found = glyphs_.find(character);
    if (found == glyphs_.end())
        return std::nullopt;
    return found->second;
}

int FontFace::advance(std::uint16_t glyph) const {
    return glyph < advances_.size() ? advances_[glyph] : 0;
}

FontFace::Subset FontFace::subset(std::span<const std::uint16_t> glyphs,
                                  std::span<const char32_t> characters) const {
    const HbInput input(hb_subset_input_create_or_fail());
    if (!input)
        throw PdfError("Cannot subset the font " + file_.string() + ": out of memory");
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input.get());
    for (const std::uint16_t glyph : glyphs)
        hb_set_add(glyphSet, glyph);
    // The characters keep a character map in the subset, so that the font stays a sound
    // font on its own; the PDF itself finds glyphs by number.
    hb_set_t* characterSet = hb_subset_input_unicode_set(input.get());
    for (const char32_t character : characters)
        hb_set_add(characterSet, character);
    // Hinting instructions only help rasterisers at a few pixels per em, which neither a
    // printer nor a reader's smoothed rendering is; without them the subset is half as large
    // and written in two thirds of the time.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* table : kDroppedTables)
        hb_set_add(dropped, hb_tag_from_string(table, 4));

    const HbPlan plan(hb_subset_plan_create_or_fail(subsetSource_.get(), input.get()));
    if (!plan)
        throw PdfError("Cannot subset the font " + file_.string());
    const hb_map_t* numbers = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    Subset result;
    result.glyphs.reserve(glyphs.size());
    for (const std::uint16_t glyph : glyphs) {
        const hb_codepoint_t number = hb_map_get(numbers, glyph);
        if (number == HB_MAP_VALUE_INVALID)
            throw PdfError("Cannot subset the font " + file_.string() + ": a glyph was lost");
        result.glyphs.push_back(static_cast<std::uint16_t>(number));
    }
    const HbFace face(hb_subset_plan_execute_or_fail(plan.get()));
    if (!face)
        throw PdfError("Cannot subset the font " + file_.string());
    const HbBlob blob(hb_face_reference_blob(face.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    if (!data || length == 0)
        throw PdfError("Cannot subset the font " + file_.string());
    result.program.assign(reinterpret_cast<const std::uint8_t*>(data),
                          reinterpret_cast<const std::uint8_t*>(data) + length);
    return result;
}

} // namespace corvanta
