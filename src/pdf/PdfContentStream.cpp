/*
 * Builds the text of a content stream by appending PDF operators to one string. Numbers pass
 * through a fixed format of at most four decimals and are followed by a space, so the operator can
 * come directly after. Text, lines and rectangles set their own colour and so do not depend on
 * what was drawn before.
 */
#include "pdf/PdfContentStream.h"

#include "pdf/PdfError.h"

#include <array>
#include <charconv>
#include <cmath>

namespace corvanta {

namespace {

constexpr long long kScale = 10000; // four decimals

constexpr char kHex[] = "0123456789ABCDEF";

} // namespace

void PdfContentStream::appendNumber(std::string& out, double value) {
    // The limit keeps the cast below defined: 1e12 times 10000 is 1e16, well inside a long long.
    // NaN and infinity cannot be written in PDF at all.
    if (!std::isfinite(value) || std::fabs(value) > 1e12)
        throw PdfError("PDF drawing failed: number out of range");
    // Rounded half away from zero, as llround does, without a library call per number.
    const double shifted = value * kScale;
    // 595.28 becomes 5952800, then 595 and a fraction of 2800. A value such as -0.00001 becomes 0
    // before the sign is tested, so "-0" is not written.
    long long scaled = static_cast<long long>(shifted + (shifted < 0 ? -0.5 : 0.5));
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    std::array<char, 24> digits;
    char* end = std::to_chars(digits.data(), digits.data() + digits.size(), scaled / kScale).ptr;
    long long fraction = scaled % kScale;
    if (fraction != 0) {
        *end++ = '.';
        // Starting at the tenths keeps leading zeros, so a fraction of 500 gives 05; stopping when
        // nothing is left drops trailing ones.
        for (long long unit = kScale / 10; unit > 0 && fraction != 0; unit /= 10) {
            *end++ = static_cast<char>('0' + fraction / unit);
            fraction %= unit;
        }
    }
    out.append(digits.data(), end);
}

void PdfContentStream::number(double value) {
    appendNumber(text_, value);
}

void PdfContentStream::numbers(std::initializer_list<double> values) {
    for (const double value : values) {
        number(value);
        text_ += ' ';
    }
}

void PdfContentStream::colour(Rgb colour, const char* op) {
    numbers({colour.r, colour.g, colour.b});
    text_ += op;
    text_ += '\n';
}

// Hex digits hold any byte, and two-byte codes read at a glance.
void PdfContentStream::hexString(std::string_view codes) {
    text_ += '<';
    for (const char c : codes) {
        // Without the cast a byte above 0x7F could be negative and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        text_ += kHex[byte >> 4];
        text_ += kHex[byte & 15];
    }
    text_ += '>';
}

void PdfContentStream::showText(std::string_view fontName, double size, Rgb fill, double x,
                                double y, std::string_view codes) {
    text_ += "BT\n/";
    text_ += fontName;
    text_ += ' ';
    numbers({size});
    text_ += "Tf\n";
    colour(fill, "rg");
    // BT resets the text position, so x and y count from the page's origin.
    numbers({x, y});
    text_ += "Td\n";
    hexString(codes);
    text_ += " Tj\nET\n";
}

void PdfContentStream::strokeLine(double x1, double y1, double x2, double y2, double lineWidth,
                                  Rgb stroke) {
    numbers({lineWidth});
    text_ += "w\n";
    colour(stroke, "RG");
    numbers({x1, y1});
    text_ += "m\n";
    numbers({x2, y2});
    text_ += "l\nS\n";
}

void PdfContentStream::fillRect(double x, double y, double width, double height, Rgb fill) {
    colour(fill, "rg");
    numbers({x, y, width, height});
    text_ += "re\nf\n";
}

void PdfContentStream::strokeRect(double x, double y, double width, double height, double lineWidth,
                                  Rgb stroke) {
    numbers({lineWidth});
    text_ += "w\n";
    colour(stroke, "RG");
    numbers({x, y, width, height});
    text_ += "re\nS\n";
}

void PdfContentStream::drawImage(std::string_view imageName, double x, double y, double width,
                                 double height) {
    text_ += "q\n";
    // PDF paints an image into the unit square; this matrix scales it to width by height and moves
    // it to (x, y). q and Q keep the matrix from affecting later drawing.
    numbers({width, 0, 0, height, x, y});
    text_ += "cm\n/";
    text_ += imageName;
    text_ += " Do\nQ\n";
}

} // namespace corvanta
