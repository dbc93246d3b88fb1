#pragma once

#include "pdf/PdfContentStream.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfFontSet.h"
#include "pdf/PdfMetadata.h"
#include "pdf/Rgb.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

class PdfFileWriter;
struct PreparedImage;

enum class TextAlign { Left, Right, Centre };

// One PDF document being drawn: A4 portrait pages, text in any script its fonts hold (embedded
// and subset to the glyphs used), lines, rectangles and images. Coordinates are points from
// the page's lower-left corner. The file is written here as well, object by object, as
// PDF/A-3b: a one-page document holds a few dozen objects, and a general PDF library spends
// more time on its own bookkeeping than on them. Throws PdfError.
class PdfCanvas {
public:
    explicit PdfCanvas(const FontLibrary& fonts = FontLibrary::shared());

    static constexpr double kPageWidth = 595.28;
    static constexpr double kPageHeight = 841.89;

    // Starts a new page; everything drawn afterwards goes there.
    void addPage();

    // Text is UTF-8; y is the baseline. Right-aligned text ends at x, centred text is
    // centred on x. A character no font holds is drawn as the missing-glyph box and listed
    // in missingCharacters().
    void drawText(std::string_view utf8, double x, double y, PdfFont font, double size, Rgb colour,
                  TextAlign align = TextAlign::Left);
    double textWidth(std::string_view utf8, PdfFont font, double size) const;

    void drawLine(double x1, double y1, double x2, double y2, double lineWidth, Rgb colour);
    void fillRect(double x, double y, double width, double height, Rgb colour);
    void strokeRect(double x, double y, double width, double height, double lineWidth, Rgb colour);
    // Stretches the image to exactly width x height with its lower-left corner at (x, y).
    // The image's compressed streams go into the file unchanged, once however often and on
    // however many pages the same image is drawn. It must outlive the canvas.
    void drawImage(const PreparedImage& image, double x, double y, double width, double height);

    // The characters no font holds, each once, in the order first drawn.
    const std::u32string& missingCharacters() const { return fonts_.missingCharacters(); }

    // The title and date the file states about itself.
    void setInfo(PdfDocumentInfo info);
    // Carries a Factur-X invoice: the XML bytes, unchanged, as the associated file
    // factur-x.xml, declared in the XMP.
    void attachFacturX(std::string xml);

    // The finished document as the bytes of a PDF file.
    std::vector<std::uint8_t> save() const;

private:
    struct Page {
        PdfContentStream content;
        std::vector<std::size_t> images; // indices into images_, each once
    };

    Page& page();
    std::size_t imageIndex(const PreparedImage& image);
    void drawMissingGlyph(const PdfFontSet::Run& run, double x, double y, double size, Rgb colour);
    std::string writeAttachment(PdfFileWriter& file) const;

    PdfFontSet fonts_;
    PdfDocumentInfo info_;
    std::optional<std::string> facturX_;
    std::vector<Page> pages_;
    std::vector<const PreparedImage*> images_; // in the order they were first drawn
};

} // namespace corvanta
