#pragma once

#include "pdf/Rgb.h"

#include <hpdf.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace corvanta {

struct PreparedImage;

enum class PdfFont { Helvetica, HelveticaBold };
enum class TextAlign { Left, Right, Centre };

// One PDF document being drawn with libharu: A4 portrait pages, the standard Helvetica fonts
// in WinAnsi encoding (not embedded), lines, rectangles and images. Coordinates are points
// from the page's lower-left corner. Every libharu failure becomes a PdfError.
class PdfCanvas {
public:
    static constexpr double kPageWidth = 595.28;
    static constexpr double kPageHeight = 841.89;

    PdfCanvas();
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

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
    // The image's compressed streams go into the file unchanged.
    void drawImage(const PreparedImage& image, double x, double y, double width, double height);

    // The finished document as the bytes of a PDF file.
    std::vector<std::uint8_t> save();

private:
    struct LastError {
        HPDF_STATUS code = HPDF_OK;
        HPDF_STATUS detail = 0;
    };
    struct DocDeleter {
        void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
    };

    static void HPDF_STDCALL onError(HPDF_STATUS code, HPDF_STATUS detail, void* userData);
    void check(HPDF_STATUS status, const char* operation);
    template <typename Handle> Handle checked(Handle handle, const char* operation);
    HPDF_Page page() const;
    HPDF_Font font(PdfFont which) const;
    // An image XObject whose stream is the given FlateDecode data, as PreparedImage makes it.
    HPDF_Image embedImage(const std::vector<std::uint8_t>& flateData, int width, int height,
                          bool grey);
    void addPredictor(HPDF_Dict image, int colours, int width);

    LastError lastError_;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter> doc_;
    HPDF_Page page_ = nullptr;
    HPDF_Font helvetica_ = nullptr;
    HPDF_Font helveticaBold_ = nullptr;
};

} // namespace corvanta
