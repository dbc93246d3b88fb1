#include "pdf/PdfCanvas.h"

#include "pdf/PdfError.h"
#include "pdf/PreparedImage.h"
#include "pdf/WinAnsi.h"

#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <array>
#include <cstdio>
#include <string>

namespace corvanta {

namespace {

struct ErrorName {
    HPDF_STATUS code;
    const char* text;
};

// The failures a document like ours can actually run into; others are shown by code.
constexpr std::array<ErrorName, 9> kErrorNames = {{
    {HPDF_FAILD_TO_ALLOC_MEM, "out of memory"},
    {HPDF_FILE_IO_ERROR, "file input/output error"},
    {HPDF_FILE_OPEN_ERROR, "cannot open file"},
    {HPDF_INVALID_IMAGE, "invalid image"},
    {HPDF_INVALID_COLOR_SPACE, "invalid colour space"},
    {HPDF_INVALID_PARAMETER, "invalid parameter"},
    {HPDF_REAL_OUT_OF_RANGE, "number out of range"},
    {HPDF_STRING_OUT_OF_RANGE, "text too long"},
    {HPDF_ZLIB_ERROR, "compression error"},
}};

std::string describe(HPDF_STATUS code, HPDF_STATUS detail) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "libharu error 0x%04lX, detail %lu",
                  static_cast<unsigned long>(code), static_cast<unsigned long>(detail));
    for (const ErrorName& name : kErrorNames) {
        if (name.code == code)
            return std::string(name.text) + " (" + numbers + ")";
    }
    return numbers;
}

// libharu measures text in thousandths of the font size.
constexpr double kGlyphUnits = 1000.0;

// libharu writes a stream's /Filter only for the data it compresses itself, and drops any
// /Filter entry of a stream it leaves alone; data that is compressed already gets its filter
// name here, as the last entry of the stream's dictionary.
HPDF_STATUS writeFlateFilter(HPDF_Dict, HPDF_Stream stream) {
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

} // namespace

void HPDF_STDCALL PdfCanvas::onError(HPDF_STATUS code, HPDF_STATUS detail, void* userData) {
    // Only record: throwing through libharu's C frames would leave its state half-updated.
    auto* last = static_cast<LastError*>(userData);
    if (last->code == HPDF_OK)
        *last = {code, detail};
}

PdfCanvas::PdfCanvas()
    : doc_(HPDF_New(&PdfCanvas::onError, &lastError_)) {
    if (!doc_)
        throw PdfError("Cannot create a PDF document: out of memory", HPDF_FAILD_TO_ALLOC_MEM, 0);
    helvetica_ = checked(HPDF_GetFont(doc_.get(), "Helvetica", "WinAnsiEncoding"), "load font");
    helveticaBold_ =
        checked(HPDF_GetFont(doc_.get(), "Helvetica-Bold", "WinAnsiEncoding"), "load font");
}

PdfCanvas::~PdfCanvas() = default;

void PdfCanvas::check(HPDF_STATUS status, const char* operation) {
    if (status == HPDF_OK && lastError_.code == HPDF_OK)
        return;
    const LastError error = lastError_.code != HPDF_OK
                                ? lastError_
                                : LastError{status, HPDF_GetErrorDetail(doc_.get())};
    lastError_ = {};
    HPDF_ResetError(doc_.get());
    throw PdfError(std::string("PDF ") + operation +
                       " failed: " + describe(error.code, error.detail),
                   error.code, error.detail);
}

template <typename Handle> Handle PdfCanvas::checked(Handle handle, const char* operation) {
    check(handle ? HPDF_OK : HPDF_GetError(doc_.get()), operation);
    if (!handle)
        throw PdfError(std::string("PDF ") + operation + " failed", HPDF_INVALID_OBJECT, 0);
    return handle;
}

HPDF_Page PdfCanvas::page() const {
    if (!page_)
        throw PdfError("PDF drawing failed: no page was started", HPDF_INVALID_PAGE, 0);
    return page_;
}

HPDF_Font PdfCanvas::font(PdfFont which) const {
    return which == PdfFont::HelveticaBold ? helveticaBold_ : helvetica_;
}

void PdfCanvas::addPage() {
    page_ = checked(HPDF_AddPage(doc_.get()), "add page");
    check(HPDF_Page_SetWidth(page_, kPageWidth), "set page size");
    check(HPDF_Page_SetHeight(page_, kPageHeight), "set page size");
}

double PdfCanvas::textWidth(std::string_view utf8, PdfFont which, double size) const {
    const std::string text = toWinAnsi(utf8);
    const HPDF_TextWidth width = HPDF_Font_TextWidth(
        font(which), reinterpret_cast<const HPDF_BYTE*>(text.data()), text.size());
    return width.width * size / kGlyphUnits;
}

void PdfCanvas::drawText(std::string_view utf8, double x, double y, PdfFont which, double size,
                         Rgb colour, TextAlign align) {
    if (align == TextAlign::Right)
        x -= textWidth(utf8, which, size);
    else if (align == TextAlign::Centre)
        x -= textWidth(utf8, which, size) / 2;
    const std::string text = toWinAnsi(utf8);
    HPDF_Page p = page();
    check(HPDF_Page_BeginText(p), "begin text");
    check(HPDF_Page_SetFontAndSize(p, font(which), size), "set font");
    check(HPDF_Page_SetRGBFill(p, colour.r, colour.g, colour.b), "set colour");
    check(HPDF_Page_TextOut(p, x, y, text.c_str()), "draw text");
    check(HPDF_Page_EndText(p), "end text");
}

void PdfCanvas::drawLine(double x1, double y1, double x2, double y2, double lineWidth, Rgb colour) {
    HPDF_Page p = page();
    check(HPDF_Page_SetLineWidth(p, lineWidth), "set line width");
    check(HPDF_Page_SetRGBStroke(p, colour.r, colour.g, colour.b), "set colour");
    check(HPDF_Page_MoveTo(p, x1, y1), "draw line");
    check(HPDF_Page_LineTo(p, x2, y2), "draw line");
    check(HPDF_Page_Stroke(p), "draw line");
}

void PdfCanvas::fillRect(double x, double y, double width, double height, Rgb colour) {
    HPDF_Page p = page();
    check(HPDF_Page_SetRGBFill(p, colour.r, colour.g, colour.b), "set colour");
    check(HPDF_Page_Rectangle(p, x, y, width, height), "draw rectangle");
    check(HPDF_Page_Fill(p), "fill rectangle");
}

void PdfCanvas::strokeRect(double x, double y, double width, double height, double lineWidth,
                           Rgb colour) {
    HPDF_Page p = page();
    check(HPDF_Page_SetLineWidth(p, lineWidth), "set line width");
    check(HPDF_Page_SetRGBStroke(p, colour.r, colour.g, colour.b), "set colour");
    check(HPDF_Page_Rectangle(p, x, y, width, height), "draw rectangle");
    check(HPDF_Page_Stroke(p), "outline rectangle");
}

void PdfCanvas::addPredictor(HPDF_Dict image, int colours, int width) {
    HPDF_Dict parameters = checked(HPDF_Dict_New(doc_->mmgr), "load image");
    check(HPDF_Dict_Add(image, "DecodeParms", parameters), "load image");
    check(HPDF_Dict_AddNumber(parameters, "Predictor", PreparedImage::kPredictor), "load image");
    check(HPDF_Dict_AddNumber(parameters, "Colors", colours), "load image");
    check(HPDF_Dict_AddNumber(parameters, "BitsPerComponent", 8), "load image");
    check(HPDF_Dict_AddNumber(parameters, "Columns", width), "load image");
}

HPDF_Image PdfCanvas::embedImage(const std::vector<std::uint8_t>& flateData, int width, int height,
                                 bool grey) {
    HPDF_Doc doc = doc_.get();
    HPDF_Dict image = checked(HPDF_DictStream_New(doc->mmgr, doc->xref), "load image");
    image->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    image->write_fn = writeFlateFilter;
    check(HPDF_Dict_AddName(image, "Type", "XObject"), "load image");
    check(HPDF_Dict_AddName(image, "Subtype", "Image"), "load image");
    check(HPDF_Dict_AddName(image, "ColorSpace", grey ? "DeviceGray" : "DeviceRGB"), "load image");
    check(HPDF_Dict_AddNumber(image, "Width", width), "load image");
    check(HPDF_Dict_AddNumber(image, "Height", height), "load image");
    check(HPDF_Dict_AddNumber(image, "BitsPerComponent", 8), "load image");
    addPredictor(image, grey ? 1 : 3, width);
    check(HPDF_Stream_Write(image->stream, flateData.data(),
                            static_cast<HPDF_UINT>(flateData.size())),
          "load image");
    return image;
}

void PdfCanvas::drawImage(const PreparedImage& image, double x, double y, double width,
                          double height) {
    HPDF_Image picture = embedImage(image.colour, image.width, image.height, false);
    if (image.hasAlpha()) {
        HPDF_Image mask = embedImage(image.alpha, image.width, image.height, true);
        check(HPDF_Image_AddSMask(picture, mask), "add image mask");
    }
    check(HPDF_Page_DrawImage(page(), picture, x, y, width, height), "draw image");
}

std::vector<std::uint8_t> PdfCanvas::save() {
    check(HPDF_SaveToStream(doc_.get()), "save");
    HPDF_UINT32 size = HPDF_GetStreamSize(doc_.get());
    std::vector<std::uint8_t> bytes(size);
    if (size == 0)
        return bytes;
    const HPDF_STATUS status = HPDF_ReadFromStream(doc_.get(), bytes.data(), &size);
    // Reading the stream to its end reports HPDF_STREAM_EOF, which is the normal outcome.
    if (status == HPDF_STREAM_EOF) {
        lastError_ = {};
        HPDF_ResetError(doc_.get());
    } else {
        check(status, "save");
    }
    bytes.resize(size);
    return bytes;
}

} // namespace corvanta
