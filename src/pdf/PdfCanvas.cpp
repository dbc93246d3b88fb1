#include "pdf/PdfCanvas.h"

#include "pdf/PdfError.h"
#include "pdf/PdfFileWriter.h"
#include "pdf/PreparedImage.h"
#include "pdf/WinAnsi.h"

#include <algorithm>
#include <string>

namespace corvanta {

namespace {

// Text is measured in thousandths of the font size.
constexpr double kGlyphUnits = 1000.0;

constexpr const char* kFontResources = "/Font << /F1 3 0 R /F2 4 0 R >>";

const char* resourceName(PdfFont font) {
    return font == PdfFont::HelveticaBold ? "F2" : "F1";
}

std::string imageName(std::size_t index) {
    return "Im" + std::to_string(index + 1);
}

std::string reference(std::size_t number) {
    return std::to_string(number) + " 0 R";
}

// The entries of an image XObject's dictionary, without /Length.
std::string imageEntries(const PreparedImage& image, bool mask, std::size_t maskNumber) {
    const int components = mask ? 1 : image.components;
    const bool flate = mask || image.encoding == PreparedImage::Encoding::Flate;
    std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                          " /Height " + std::to_string(image.height) + " /ColorSpace " +
                          (components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8";
    if (flate) {
        entries += " /Filter /FlateDecode /DecodeParms << /Predictor " +
                   std::to_string(PreparedImage::kPredictor) + " /Colors " +
                   std::to_string(components) + " /BitsPerComponent 8 /Columns " +
                   std::to_string(image.width) + " >>";
    } else {
        entries += " /Filter /DCTDecode";
    }
    if (!mask && image.hasAlpha())
        entries += " /SMask " + reference(maskNumber);
    return entries;
}

} // namespace

void PdfCanvas::addPage() {
    pages_.emplace_back();
}

PdfCanvas::Page& PdfCanvas::page() {
    if (pages_.empty())
        throw PdfError("PDF drawing failed: no page was started");
    return pages_.back();
}

namespace {

// The width of text already in WinAnsi.
double encodedWidth(std::string_view encoded, PdfFont font, double size) {
    const std::array<int, 256>& widths = standard_fonts::glyphWidths(font);
    int units = 0;
    for (const char c : encoded)
        units += widths[static_cast<unsigned char>(c)];
    return units * size / kGlyphUnits;
}

} // namespace

double PdfCanvas::textWidth(std::string_view utf8, PdfFont font, double size) const {
    return encodedWidth(toWinAnsi(utf8), font, size);
}

void PdfCanvas::drawText(std::string_view utf8, double x, double y, PdfFont font, double size,
                         Rgb colour, TextAlign align) {
    const std::string encoded = toWinAnsi(utf8);
    if (align != TextAlign::Left) {
        const double width = encodedWidth(encoded, font, size);
        x -= align == TextAlign::Right ? width : width / 2;
    }
    page().content.showText(resourceName(font), size, colour, x, y, encoded);
}

void PdfCanvas::drawLine(double x1, double y1, double x2, double y2, double lineWidth, Rgb colour) {
    page().content.strokeLine(x1, y1, x2, y2, lineWidth, colour);
}

void PdfCanvas::fillRect(double x, double y, double width, double height, Rgb colour) {
    page().content.fillRect(x, y, width, height, colour);
}

void PdfCanvas::strokeRect(double x, double y, double width, double height, double lineWidth,
                           Rgb colour) {
    page().content.strokeRect(x, y, width, height, lineWidth, colour);
}

std::size_t PdfCanvas::imageIndex(const PreparedImage& image) {
    const auto found = std::find(images_.begin(), images_.end(), &image);
    if (found != images_.end())
        return static_cast<std::size_t>(found - images_.begin());
    images_.push_back(&image);
    return images_.size() - 1;
}

void PdfCanvas::drawImage(const PreparedImage& image, double x, double y, double width,
                          double height) {
    Page& current = page();
    const std::size_t index = imageIndex(image);
    if (std::find(current.images.begin(), current.images.end(), index) == current.images.end())
        current.images.push_back(index);
    current.content.drawImage(imageName(index), x, y, width, height);
}

// Objects: 1 the catalogue, 2 the page tree, 3 and 4 the fonts, then each image with its
// mask, then each page with its content stream.
std::vector<std::uint8_t> PdfCanvas::save() const {
    std::vector<std::size_t> imageNumbers;
    std::size_t next = 5;
    for (const PreparedImage* image : images_) {
        imageNumbers.push_back(next);
        next += image->hasAlpha() ? 2 : 1;
    }
    const std::size_t firstPage = next;
    // The streams, and a little for each object's dictionary and the cross-references.
    std::size_t expected = 4096 + 512 * (firstPage + 2 * pages_.size());
    for (const PreparedImage* image : images_)
        expected += image->byteSize();
    for (const Page& p : pages_)
        expected += p.content.text().size();
    PdfFileWriter file(firstPage + 2 * pages_.size() - 1, expected);

    file.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages_.size(); ++i)
        kids += reference(firstPage + 2 * i) + " ";
    file.object(2, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages_.size()) +
                       " >>");
    for (const PdfFont font : {PdfFont::Helvetica, PdfFont::HelveticaBold}) {
        file.object(font == PdfFont::Helvetica ? 3 : 4,
                    std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                        standard_fonts::baseName(font) + " /Encoding /WinAnsiEncoding >>");
    }
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const PreparedImage& image = *images_[i];
        const std::size_t number = imageNumbers[i];
        file.stream(number, imageEntries(image, false, number + 1), image.colour);
        if (image.hasAlpha())
            file.stream(number + 1, imageEntries(image, true, 0), image.alpha);
    }

    std::string mediaBox = "[ 0 0 ";
    PdfContentStream::appendNumber(mediaBox, kPageWidth);
    mediaBox += ' ';
    PdfContentStream::appendNumber(mediaBox, kPageHeight);
    mediaBox += " ]";
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const Page& p = pages_[i];
        std::string resources =
            std::string("<< /ProcSet [ /PDF /Text /ImageB /ImageC ] ") + kFontResources;
        if (!p.images.empty()) {
            resources += " /XObject <<";
            for (const std::size_t index : p.images)
                resources += " /" + imageName(index) + " " + reference(imageNumbers[index]);
            resources += " >>";
        }
        resources += " >>";
        const std::size_t number = firstPage + 2 * i;
        std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox;
        page += " /Resources " + resources;
        page += " /Contents " + reference(number + 1) + " >>";
        file.object(number, page);
        file.stream(number + 1, "", p.content.text());
    }
    return file.finish(1);
}

} // namespace corvanta
