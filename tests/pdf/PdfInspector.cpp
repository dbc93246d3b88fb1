/*
 * Turns a written PDF into plain values that tests can compare: text lines, colours, strokes,
 * rectangles, images and pixels. Construction does the shared work: it checks the cross-reference
 * table of the original bytes, keeps a copy with its streams decompressed, and parses the page
 * count and the text lines. Text queries then filter the stored lines, while graphics queries run
 * regular expressions over the decompressed bytes and so depend on the exact operator order the
 * writer emits. The font listing and the pixel colours run a command on the original file at each
 * call, so that file must outlive the inspector's use.
 */
#include "PdfInspector.h"

#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace corvanta::testing {

namespace {

// Liberation Sans's typographic ascent and descent in em, which its font descriptor states;
// poppler's boxes span exactly this range.
constexpr double kAscent = 0.728;
// Kept positive although it lies below the baseline. With the ascent it makes a box 0.938 em tall,
// so 9 point text has a box of 8.442 points.
constexpr double kDescent = 0.210;

// Single quotes keep the shell from splitting a path at spaces or expanding a $ in it.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

std::string unescapeXml(std::string text) {
    // The ampersand comes last: decoded first, "&amp;lt;" would become "&lt;" and then "<", though
    // the text was "&lt;".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        // Each replacement is one character, so at + 1 resumes just behind it and a decoded "&" is
        // not read again as the start of an entity.
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    }
    return text;
}

// Throws when the attribute is absent, so a change in the tool's output shows up as an error and
// not as a zero coordinate.
double attribute(const std::string& tag, const char* name) {
    const std::regex pattern(std::string(name) + "=\"([-0-9.]+)\"");
    std::smatch m;
    if (!std::regex_search(tag, m, pattern))
        throw std::runtime_error(std::string("no attribute ") + name + " in " + tag);
    return std::stod(m[1]);
}

// Takes components from 0 to 1. Rounding matters because streams carry four decimals: 0.1686 * 255
// is 42.99, which must give 2B, not 2A. The 8 bytes hold "#", six digits and the terminator.
std::string hexColour(double r, double g, double b) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<int>(std::lround(r * 255)),
                  static_cast<int>(std::lround(g * 255)), static_cast<int>(std::lround(b * 255)));
    return text;
}

// Parses pdftotext -bbox-layout output: <page height=..> ... <line ..> <word ..>text</word>.
std::vector<PdfTextLine> parseLayout(const std::string& xhtml) {
    std::vector<PdfTextLine> lines;
    // Tags arrive in document order, so a word belongs to the latest line and a line to the latest
    // page. Only the word alternative fills group 1.
    const std::regex tags(R"(<page [^>]*>|<line [^>]*>|<word [^>]*>([^<]*)</word>)");
    int page = 0;
    double pageHeight = 0;
    for (auto it = std::sregex_iterator(xhtml.begin(), xhtml.end(), tags);
         it != std::sregex_iterator(); ++it) {
        const std::string tag = (*it)[0];
        if (tag.rfind("<page", 0) == 0) {
            ++page;
            pageHeight = attribute(tag, "height");
        } else if (tag.rfind("<line", 0) == 0) {
            PdfTextLine line;
            line.page = page;
            line.left = attribute(tag, "xMin");
            line.right = attribute(tag, "xMax");
            const double top = attribute(tag, "yMin");
            const double bottom = attribute(tag, "yMax");
            line.fontSize = (bottom - top) / (kAscent + kDescent);
            // The tool measures y downwards from the page top, PDF upwards from the bottom. On a
            // page 842 high, a box bottom at 100 with size 10 gives 842 - 100 + 2.1 = 744.1.
            line.baseline = pageHeight - bottom + kDescent * line.fontSize;
            lines.push_back(line);
        } else if (!lines.empty()) {
            std::string& text = lines.back().text;
            // Words are joined by one space, whatever gap separated them on the page.
            text += (text.empty() ? "" : " ") + unescapeXml((*it)[1]);
        }
    }
    return lines;
}

// Readers rebuild a broken cross-reference table silently, so the tests check it themselves:
// every entry in use must point at the start of its object.
void expectExactCrossReferences(const std::string& file) {
    std::smatch start;
    if (!std::regex_search(file, start, std::regex(R"(startxref\s+(\d+)\s+%%EOF\s*$)"))) {
        ADD_FAILURE() << "no startxref";
        return;
    }
    std::size_t at = std::stoul(start[1]);
    std::smatch header;
    // Cutting the text at the stated offset lets ^ demand that the table starts exactly there, not
    // somewhere later.
    const std::string tail = file.substr(at, 64);
    if (!std::regex_search(tail, header, std::regex(R"(^xref\s+0 (\d+)\s+)"))) {
        ADD_FAILURE() << "no cross-reference table at " << at;
        return;
    }
    const int count = std::stoi(header[1]);
    // The match includes the white space after the count, so this lands on the first entry.
    at += header.length(0);
    for (int number = 0; number < count; ++number, at += 20) {
        const std::string entry = file.substr(at, 20);
        // Ten digits, a space, five digits and a space precede the type letter, which puts it at
        // index 17. Free entries, such as entry 0, point at no object.
        if (entry[17] != 'n')
            continue;
        const std::string head = std::to_string(number) + " 0 obj";
        EXPECT_EQ(file.compare(std::stoul(entry.substr(0, 10)), head.size(), head), 0)
            << "object " << number;
    }
}

} // namespace

std::string runCommand(const std::string& command) {
    // The deleter closes the pipe if an exception leaves the function early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    // Appending by count keeps zero bytes, which the binary image read by pixelAt may contain.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);
    // release() gives up ownership first, so the pipe is closed once and its status can still be
    // read.
    const int status = pclose(pipe.release());
    if (status != 0)
        throw std::runtime_error(command + " failed with status " + std::to_string(status));
    return output;
}

namespace {

// The file with every stream decompressed by qpdf, so that the content streams read as text.
std::string uncompressed(const std::filesystem::path& pdf) {
    const std::filesystem::path plain = pdf.string() + ".plain";
    // The generalized level undoes general filters such as Flate but leaves image formats such as
    // JPEG encoded.
    runCommand("qpdf --stream-data=uncompress --decode-level=generalized " + quoted(pdf) + " " +
               quoted(plain));
    std::string bytes = readFile(plain);
    std::filesystem::remove(plain);
    return bytes;
}

} // namespace

PdfInspector::PdfInspector(const std::filesystem::path& pdf)
    : pdf_(pdf) {
    // Must read the original file: qpdf writes a new table into its copy, which would hide a wrong
    // offset.
    expectExactCrossReferences(readFile(pdf));
    bytes_ = uncompressed(pdf);
    const std::string info = runCommand("pdfinfo " + quoted(pdf));
    std::smatch pages;
    // Without a match the count stays 0.
    if (std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))")))
        pageCount_ = std::stoi(pages[1]);
    lines_ = parseLayout(runCommand("pdftotext -enc UTF-8 -bbox-layout " + quoted(pdf) + " -"));
}

std::vector<PdfTextLine> PdfInspector::linesOnPage(int page) const {
    std::vector<PdfTextLine> found;
    for (const PdfTextLine& line : lines_) {
        if (line.page == page)
            found.push_back(line);
    }
    return found;
}

std::vector<PdfTextLine> PdfInspector::find(std::string_view text) const {
    std::vector<PdfTextLine> found;
    for (const PdfTextLine& line : lines_) {
        if (line.text == text)
            found.push_back(line);
    }
    return found;
}

PdfTextLine PdfInspector::only(std::string_view text) const {
    const std::vector<PdfTextLine> found = find(text);
    // The failure is non-fatal, so the test goes on with an empty line whose page is 0.
    if (found.size() != 1) {
        ADD_FAILURE() << "expected exactly one line \"" << text << "\", found " << found.size();
        return {};
    }
    return found.front();
}

std::string PdfInspector::fonts() const {
    return runCommand("pdffonts " + quoted(pdf_));
}

// Each text starts with its colour and its position: "r g b rg x y Td"; the one that starts
// where pdftotext found the text is it.
std::string PdfInspector::fillColourOf(std::string_view shownText) const {
    // The position is only known if the text occurs once; otherwise the result is a phrase that
    // equals no "#RRGGBB" value.
    const std::vector<PdfTextLine> shown = find(shownText);
    if (shown.size() != 1)
        return "(text not shown once)";
    const std::regex start(R"(([0-9.]+) ([0-9.]+) ([0-9.]+) rg\s+([-0-9.]+) ([-0-9.]+) Td\s)");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), start);
         it != std::sregex_iterator(); ++it) {
        // The baseline gets the wider tolerance because it is computed from the box height, while
        // the left edge is read directly.
        if (std::fabs(std::stod((*it)[4]) - shown.front().left) < 0.01 &&
            std::fabs(std::stod((*it)[5]) - shown.front().baseline) < 0.05)
            return hexColour(std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]));
    }
    return "(no fill colour)";
}

std::vector<PdfImagePlacement> PdfInspector::imagePlacements() const {
    std::vector<PdfImagePlacement> placements;
    // Matches only matrices whose middle terms are 0, so rotated or skewed images are not listed.
    // Groups run width, height, x, y and are reordered for the struct below.
    const std::regex drawn(R"(([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm\s+/\w+ Do)");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), drawn);
         it != std::sregex_iterator(); ++it) {
        placements.push_back(
            {std::stod((*it)[3]), std::stod((*it)[4]), std::stod((*it)[1]), std::stod((*it)[2])});
    }
    return placements;
}

std::vector<PdfStroke> PdfInspector::strokes() const {
    std::vector<PdfStroke> found;
    // Width, colour, one move and one line must follow each other directly; a path with more
    // segments does not match.
    const std::regex line(
        R"(([0-9.]+) w\s+([0-9.]+) ([0-9.]+) ([0-9.]+) RG\s+([-0-9.]+) ([-0-9.]+) m\s+)"
        R"(([-0-9.]+) ([-0-9.]+) l\s+S\s)");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), line);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        found.push_back({std::stod(m[5]), std::stod(m[6]), std::stod(m[7]), std::stod(m[8]),
                         std::stod(m[1]),
                         hexColour(std::stod(m[2]), std::stod(m[3]), std::stod(m[4]))});
    }
    return found;
}

std::vector<PdfRect> PdfInspector::rects() const {
    std::vector<PdfRect> found;
    // The width is optional because fills have none. "1 w 0 0 0 RG 10 20 100 30 re S" gives a
    // black outline at 10, 20, sized 100 by 30, with line width 1.
    const std::regex rect(R"((?:([0-9.]+) w\s+)?([0-9.]+) ([0-9.]+) ([0-9.]+) (rg|RG)\s+)"
                          R"(([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) re\s+([fS])\s)");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), rect);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        PdfRect r;
        r.colour = hexColour(std::stod(m[2]), std::stod(m[3]), std::stod(m[4]));
        r.x = std::stod(m[6]);
        r.y = std::stod(m[7]);
        r.width = std::stod(m[8]);
        r.height = std::stod(m[9]);
        r.filled = m[10] == "f";
        // An unmatched group is empty, and std::stod would throw on it.
        r.lineWidth = m[1].matched ? std::stod(m[1]) : 0;
        found.push_back(r);
    }
    return found;
}

std::string PdfInspector::pixelAt(int page, double x, double y) const {
    const std::string p = std::to_string(page);
    const std::string ppm = runCommand("pdftoppm -r 72 -f " + p + " -l " + p + " " + quoted(pdf_));
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one white-space byte ends the header. Skipping more could swallow samples that
    // happen to have such a value.
    in.get();
    const std::size_t header = static_cast<std::size_t>(in.tellg());
    const int column = static_cast<int>(x);
    // Image rows count from the top: with a height of 842, y = 800.5 falls in row 41. A y of 0
    // would give the row below the last one, where at() throws.
    const int row = static_cast<int>(height - y);
    const std::size_t at = header + (static_cast<std::size_t>(row) * width + column) * 3;
    const auto sample = [&](std::size_t i) {
        // Without the unsigned cast, samples above 127 could turn negative. Dividing by 255 gives
        // the 0 to 1 range hexColour expects, and its rounding restores the byte.
        return static_cast<unsigned char>(ppm.at(at + i)) / 255.0;
    };
    return hexColour(sample(0), sample(1), sample(2));
}

} // namespace corvanta::testing
