/*
 * Builds a table of glyph widths for Helvetica and Helvetica-Bold by asking libharu, through a
 * document that is never saved. The first glyphWidths call runs measure; later calls only index
 * the finished table.
 */
#include "pdf/StandardFonts.h"

#include "pdf/PdfError.h"

#include <hpdf.h>

#include <memory>
#include <string>
#include <type_traits>

namespace corvanta::standard_fonts {

namespace {

using GlyphWidths = std::array<int, 256>;

std::size_t indexOf(PdfFont font) {
    return font == PdfFont::HelveticaBold ? 1 : 0;
}

std::array<GlyphWidths, 2> measure() {
    // No error handler is passed, so failures show as null results, checked below. Freeing the
    // document also frees its fonts, so the widths are copied out first.
    const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> doc(
        HPDF_New(nullptr, nullptr), HPDF_Free);
    if (!doc)
        throw PdfError("Cannot read the font metrics: out of memory");
    std::array<GlyphWidths, 2> widths{};
    for (const PdfFont font : {PdfFont::Helvetica, PdfFont::HelveticaBold}) {
        HPDF_Font metrics = HPDF_GetFont(doc.get(), baseName(font), "WinAnsiEncoding");
        if (!metrics)
            throw PdfError(std::string("Cannot read the metrics of ") + baseName(font));
        for (int code = 0; code < 256; ++code) {
            const auto byte = static_cast<HPDF_BYTE>(code);
            widths[indexOf(font)][code] =
                static_cast<int>(HPDF_Font_TextWidth(metrics, &byte, 1).width);
        }
    }
    return widths;
}

} // namespace

const char* baseName(PdfFont font) {
    return font == PdfFont::HelveticaBold ? "Helvetica-Bold" : "Helvetica";
}

const GlyphWidths& glyphWidths(PdfFont font) {
    // Initialised once, even with concurrent callers; if measure throws, the next call tries
    // again.
    static const std::array<GlyphWidths, 2> widths = measure();
    return widths[indexOf(font)];
}

} // namespace corvanta::standard_fonts
