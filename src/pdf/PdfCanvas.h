#pragma once

#include "pdf/PdfContentStream.h"
#include "pdf/Rgb.h"
#include "pdf/StandardFonts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvanta {

struct PreparedImage;

enum class TextAlign { Left, Right, Centre };

// One PDF document being drawn: A4 portrait pages, the standard Helvetica fonts in WinAnsi
// encoding (not embedded), lines, rectangles and images. Coordinates are points from the
// page's lower-left corner. The file is written here as well, object by object: a one-page
// document holds a handful of objects, and a general PDF library spends more time on its
// own bookkeeping than on them. Throws PdfError.
class PdfCanvas {
public:
    static constexpr double kPageWidth = 595.28;
    static constexpr double kPageHeight = 841.89;

    // Starts a new page; everything drawn afterwards goes there.
    void addPage();

    // Text is UTF-8; y is the baseline. Right-aligned text ends at x, centred text is
    // centred on x.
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

    // The finished document as the bytes of a PDF file.
    std::vector<std::uint8_t> save() const;

private:
    struct Page {
        PdfContentStream content;
        std::vector<std::size_t> images; // indices into images_, each once
    };

    Page& page();
    std::size_t imageIndex(const PreparedImage& image);

    std::vector<Page> pages_;
    std::vector<const PreparedImage*> images_; // in the order they were first drawn
};

} // namespace corvanta
