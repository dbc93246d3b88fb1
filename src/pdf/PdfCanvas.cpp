/*
 * Records drawing calls as one content stream per page and turns them into a complete PDF file on
 * request. Text is shaped into runs, each with its own face, and images are kept as pointers
 * numbered across the whole document. addPage has to come before the first drawing call, and the
 * document data and any attachment before save. save leaves the recorded pages as they are and
 * reserves object numbers early where one object must name another that is written later.
 */
#include "pdf/PdfCanvas.h"

#include "pdf/ColourProfile.h"
#include "pdf/PdfError.h"
#include "pdf/PdfFileWriter.h"
#include "pdf/PreparedImage.h"

#include <algorithm>
#include <string>

namespace corvanta {

namespace {

// Text is measured in thousandths of the font size.
constexpr double kGlyphUnits = 1000.0;

// The missing-glyph box's outline, in thousandths of the font size.
constexpr double kMissingGlyphStroke = 50;

// Drawing and the page's resource dictionary both build the name from the index into images_, so
// index 0 is Im1 on every page that uses it.
std::string imageName(std::size_t index) {
    return "Im" + std::to_string(index + 1);
}

std::string reference(std::size_t number) {
    return PdfFileWriter::reference(number);
}

// The entries of an image XObject's dictionary, without /Length.
std::string imageEntries(const PreparedImage& image, bool mask, std::size_t maskNumber) {
    // Describes either the picture or its alpha mask. A mask is one grey channel and counts as
    // deflated even when the picture itself is a JPEG.
    const int components = mask ? 1 : image.components;
    const bool flate = mask || image.encoding == PreparedImage::Encoding::Flate;
    std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                          " /Height " + std::to_string(image.height) + " /ColorSpace " +
                          (components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8";
    if (flate) {
        // The stored bytes go into the file as they are, so predictor, colours and columns must
        // match the way they were compressed, or a reader would rebuild the rows wrongly.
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

PdfCanvas::PdfCanvas(const FontLibrary& fonts)
    : fonts_(fonts) {}

void PdfCanvas::addPage() {
    pages_.emplace_back();
}

// The reference points into a vector, so it must not be kept across addPage, which may move the
// pages.
PdfCanvas::Page& PdfCanvas::page() {
    if (pages_.empty())
        throw PdfError("PDF drawing failed: no page was started");
    return pages_.back();
}

double PdfCanvas::textWidth(std::string_view utf8, PdfFont font, double size) const {
    return fonts_.width(utf8, font) * size / kGlyphUnits;
}

void PdfCanvas::drawText(std::string_view utf8, double x, double y, PdfFont font, double size,
                         Rgb colour, TextAlign align) {
    Page& current = page();
    const std::vector<PdfFontSet::Run> runs = fonts_.shape(utf8, font);
    // The start is known only once all runs are measured. 5000 units at size 9 make 45 points:
    // right-aligned at x = 545 the text starts at 500, centred on 545 it starts at 522.5.
    if (align != TextAlign::Left) {
        int units = 0;
        for (const PdfFontSet::Run& run : runs)
            units += run.width;
        const double width = units * size / kGlyphUnits;
        x -= align == TextAlign::Right ? width : width / 2;
    }
    for (const PdfFontSet::Run& run : runs) {
        if (run.missing)
            drawMissingGlyph(run, x, y, size, colour);
        else
            current.content.showText(PdfFontSet::resourceName(run.face), size, colour, x, y,
                                     run.codes);
        // A missing character moves x by its width as well, so the text ends where the sum above
        // puts it.
        x += run.width * size / kGlyphUnits;
    }
}

// Drawn as lines, not as the font's glyph 0: archival PDF forbids showing that glyph.
void PdfCanvas::drawMissingGlyph(const PdfFontSet::Run& run, double x, double y, double size,
                                 Rgb colour) {
    const FontFace::Box& box = fonts_.face(run.face).missingGlyphBox();
    const double scale = size / kGlyphUnits;
    // A stroke lies half on each side of its path, so the path is pulled in by 25 units. A box
    // from 50 to 450 gives a path from 75 to 425, and the 50-unit line then reaches exactly to the
    // box's edges.
    const double inset = kMissingGlyphStroke / 2;
    page().content.strokeRect(x + (box.left + inset) * scale, y + (box.bottom + inset) * scale,
                              (box.right - box.left - 2 * inset) * scale,
                              (box.top - box.bottom - 2 * inset) * scale,
                              kMissingGlyphStroke * scale, colour);
}

// A second call replaces the first. A facturX flag set by the caller has no effect, since save
// derives it from the attachment.
void PdfCanvas::setInfo(PdfDocumentInfo info) {
    info_ = std::move(info);
}

// Even an empty string counts as an attachment, because the optional then holds a value.
void PdfCanvas::attachFacturX(std::string xml) {
    facturX_ = std::move(xml);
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
    // Compared by address: two equal pictures in separate objects are written twice. save reads
    // through the pointer again, so the object must neither move nor end before that.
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
    // A page lists an image once however often it is drawn; a repeat would put the same key twice
    // into its XObject dictionary.
    if (std::find(current.images.begin(), current.images.end(), index) == current.images.end())
        current.images.push_back(index);
    current.content.drawImage(imageName(index), x, y, width, height);
}

// The Factur-X file as an associated file of the document; gives the catalogue's entries
// that name it, or nothing when there is none.
std::string PdfCanvas::writeAttachment(PdfFileWriter& file) const {
    if (!facturX_)
        return {};
    const std::string date = pdf_metadata::textString(pdf_metadata::pdfDate(info_.created));
    const std::string name = pdf_metadata::textString(pdf_metadata::kFacturXFileName);
    const std::size_t data = file.allocate();
    file.compressedStream(data,
                          "/Type /EmbeddedFile /Subtype /text#2Fxml /Params << /Size " +
                              std::to_string(facturX_->size()) + " /CreationDate " + date +
                              " /ModDate " + date + " >>",
                          *facturX_);
    const std::size_t fileSpec = file.allocate();
    file.object(fileSpec, "<< /Type /Filespec /F " + name + " /UF " + name + " /Desc " +
                              pdf_metadata::textString("Factur-X invoice") +
                              " /AFRelationship /Alternative /EF << /F " + reference(data) +
                              " /UF " + reference(data) + " >> >>");
    return " /Names << /EmbeddedFiles << /Names [ " + name + " " + reference(fileSpec) +
           " ] >> >> /AF [ " + reference(fileSpec) + " ]";
}

// The catalogue and page tree first, then whatever they refer to, numbered as written.
std::vector<std::uint8_t> PdfCanvas::save() const {
    // The streams, and a little for each object's dictionary and the cross-references.
    std::size_t expected = std::size_t{64} * 1024 + 1024 * pages_.size();
    for (const PreparedImage* image : images_)
        expected += image->byteSize();
    PdfFileWriter file(expected);
    // Both numbers are reserved now because each page names the tree as its parent, while the tree
    // can be written only when all page numbers are known, and the catalogue only when the
    // metadata, profile and attachment have theirs.
    const std::size_t catalog = file.allocate();
    const std::size_t pageTree = file.allocate();

    std::vector<std::size_t> imageNumbers;
    for (const PreparedImage* image : images_) {
        const std::size_t number = file.allocate();
        // The picture's dictionary names its mask, so the mask's number is taken before either is
        // written. 0 stands for no mask; PDF keeps object 0 for the free list, so it cannot be a
        // real one.
        const std::size_t mask = image->hasAlpha() ? file.allocate() : 0;
        file.stream(number, imageEntries(*image, false, mask), image->colour);
        if (mask != 0)
            file.stream(mask, imageEntries(*image, true, 0), image->alpha);
        imageNumbers.push_back(number);
    }
    // Written once, after all drawing, and the same resource text is then put into every page.
    const std::string fontResources = fonts_.write(file);

    std::string mediaBox = "[ 0 0 ";
    PdfContentStream::appendNumber(mediaBox, kPageWidth);
    mediaBox += ' ';
    PdfContentStream::appendNumber(mediaBox, kPageHeight);
    mediaBox += " ]";
    std::string kids;
    for (const Page& p : pages_) {
        std::string resources = "<< /ProcSet [ /PDF /Text /ImageB /ImageC ] " + fontResources;
        if (!p.images.empty()) {
            resources += " /XObject <<";
            for (const std::size_t index : p.images)
                resources += " /" + imageName(index) + " " + reference(imageNumbers[index]);
            resources += " >>";
        }
        resources += " >>";
        const std::size_t number = file.allocate();
        const std::size_t content = file.allocate();
        file.object(number, "<< /Type /Page /Parent " + reference(pageTree) + " /MediaBox " +
                                mediaBox + " /Resources " + resources + " /Contents " +
                                reference(content) + " >>");
        file.compressedStream(content, "", p.content.text());
        kids += reference(number) + " ";
    }
    file.object(pageTree, "<< /Type /Pages /Kids [ " + kids + "] /Count " +
                              std::to_string(pages_.size()) + " >>");

    // PDF/A: the metadata stays uncompressed, so that any tool finds it.
    PdfDocumentInfo info = info_;
    // Set on a copy, as save is const, and taken from the attachment itself, so the XMP and the
    // file's contents agree.
    info.facturX = facturX_.has_value();
    const std::size_t metadata = file.allocate();
    file.stream(metadata, "/Type /Metadata /Subtype /XML", pdf_metadata::xmpPacket(info));
    const std::size_t profile = file.allocate();
    file.stream(profile, "/N 3 /Filter /FlateDecode", srgbProfileDeflated());
    const std::string attachment = writeAttachment(file);
    file.object(catalog, "<< /Type /Catalog /Pages " + reference(pageTree) + " /Metadata " +
                             reference(metadata) +
                             " /OutputIntents [ << /Type /OutputIntent /S /GTS_PDFA1"
                             " /OutputConditionIdentifier (sRGB IEC61966-2.1)"
                             " /Info (sRGB IEC61966-2.1) /DestOutputProfile " +
                             reference(profile) + " >> ]" + attachment + " >>");
    const std::size_t infoNumber = file.allocate();
    // Built from the same info as the XMP packet, since PDF/A wants the two to agree.
    file.object(infoNumber, pdf_metadata::infoDictionary(info));
    return file.finish(catalog, infoNumber);
}

} // namespace corvanta
