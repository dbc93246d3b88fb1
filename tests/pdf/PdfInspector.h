#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::testing {

// One piece of text as poppler's pdftotext found it, in PDF coordinates (points from the
// page's lower-left corner). Every text the writer draws comes out as one such line.
struct PdfTextLine {
    int page = 0; // from 1
    std::string text;
    double left = 0;
    double right = 0;
    double baseline = 0;
    double fontSize = 0;

    double centre() const { return (left + right) / 2; }
};

// An image placement found in a page's content stream: "w 0 0 h x y cm /Name Do".
struct PdfImagePlacement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A straight line stroked in a content stream: "w", "RG", "m", "l", "S".
struct PdfStroke {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double lineWidth = 0;
    std::string colour; // "#RRGGBB"
};

// A rectangle, either filled ("rg", "re", "f") or outlined ("w", "RG", "re", "S").
struct PdfRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::string colour;
    bool filled = false;
    double lineWidth = 0; // outlines only
};

// Reads a written PDF file back through poppler's command-line tools and the file's own
// content streams (decompressed by qpdf), so that tests check what a reader sees.
class PdfInspector {
public:
    explicit PdfInspector(const std::filesystem::path& pdf);

    int pageCount() const { return pageCount_; }
    const std::vector<PdfTextLine>& lines() const { return lines_; }
    std::vector<PdfTextLine> linesOnPage(int page) const;
    // The lines whose text equals the given text exactly.
    std::vector<PdfTextLine> find(std::string_view text) const;
    // The one line with this text; fails the test when there is none or more than one.
    PdfTextLine only(std::string_view text) const;
    bool contains(std::string_view text) const { return !find(text).empty(); }

    // pdffonts' listing.
    std::string fonts() const;
    // The fill colour ("#RRGGBB") in force where the text was shown, from the content stream.
    std::string fillColourOf(std::string_view shownText) const;
    std::vector<PdfImagePlacement> imagePlacements() const;
    std::vector<PdfStroke> strokes() const;
    std::vector<PdfRect> rects() const;
    // The rendered colour ("#RRGGBB") at a point, rendered at 72 dpi (one pixel per point).
    std::string pixelAt(int page, double x, double y) const;

private:
    std::filesystem::path pdf_;
    std::string bytes_;
    int pageCount_ = 0;
    std::vector<PdfTextLine> lines_;
};

// Runs a shell command and gives its standard output; fails the test on a non-zero status.
std::string runCommand(const std::string& command);

} // namespace corvanta::testing
