#pragma once

#include "pdf/Rgb.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace corvanta {

// The operators of one page's content stream, written as text straight into one buffer:
// a page of a hundred texts and rectangles costs a few kilobytes of appends instead of a
// library call per operator. Numbers are written with at most four decimals, far finer than
// any printer's dot. Throws PdfError for a coordinate that is not a finite number.
class PdfContentStream {
public:
    // Room for a page of a document's length, so that it is not grown piece by piece.
    PdfContentStream() { text_.reserve(kTypicalPageBytes); }

    // One line of text in a font resource of the page ("F1"); `codes` are the font's
    // character codes, and (x, y) is the start of its baseline.
    void showText(std::string_view fontName, double size, Rgb colour, double x, double y,
                  std::string_view codes);
    void strokeLine(double x1, double y1, double x2, double y2, double lineWidth, Rgb colour);
    void fillRect(double x, double y, double width, double height, Rgb colour);
    void strokeRect(double x, double y, double width, double height, double lineWidth, Rgb colour);
    // Draws an image resource of the page ("X1") stretched over the given rectangle.
    void drawImage(std::string_view imageName, double x, double y, double width, double height);

    const std::string& text() const { return text_; }

    // A number as content streams and dictionaries write it: "12", "-0.5", "841.89".
    static void appendNumber(std::string& out, double value);

private:
    static constexpr std::size_t kTypicalPageBytes = std::size_t{16} * 1024;

    void number(double value);
    void numbers(std::initializer_list<double> values);
    void colour(Rgb colour, const char* op);
    void hexString(std::string_view codes);

    std::string text_;
};

} // namespace corvanta
