// The file's own structure, which readers repair silently when it is wrong: every
// cross-reference entry must point at its object, and every stream's /Length must be its
// length. Also the numbers the content streams are written with.

#include "pdf/PdfFileWriter.h"
#include "pdf/PdfContentStream.h"
#include "pdf/PdfError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>

namespace corvanta::testing {
namespace {

// The range sets the length, so zero bytes in the finished file survive and the tests can search
// it as a string.
std::string text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Object 3 is written before 1 and 2, so offsets do not rise with the object numbers; a table
// filled in writing order would fail here.
TEST(PdfFileWriter, CrossReferencesPointAtTheirObjectsAndLengthsAreExact) {
    // The explicit 14 keeps the leading zero byte, at which a plain literal would end: 3 bytes
    // plus the 11 of "(endstream)".
    const std::string binary("\x00\xFF\n(endstream)", 14);
    PdfFileWriter writer(1024);
    ASSERT_EQ(writer.allocate(), 1u);
    ASSERT_EQ(writer.allocate(), 2u);
    ASSERT_EQ(writer.allocate(), 3u);
    writer.stream(3, "/Filter /FlateDecode", binary);
    writer.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    writer.object(2, "<< /Type /Pages /Kids [ ] /Count 0 >>");
    const std::size_t info = writer.allocate();
    writer.object(info, "<< >>");
    const std::string file = text(writer.finish(1, info));

    ASSERT_EQ(file.rfind("%PDF-1.7\n", 0), 0u);
    std::smatch start;
    ASSERT_TRUE(std::regex_search(file, start, std::regex(R"(startxref\n(\d+)\n%%EOF\n$)")));
    const std::size_t table = std::stoul(start[1]);
    // The 5 counts the free entry 0 and objects 1 to 4. This heading takes 9 bytes, so the entry
    // of object n starts at table + 9 + 20 * n.
    ASSERT_EQ(file.compare(table, 9, "xref\n0 5\n"), 0);
    for (int number = 1; number <= 3; ++number) {
        const std::string entry = file.substr(table + 9 + 20 * number, 20);
        // Ten offset digits, a space, five generation digits, a space, the n and a two-byte line
        // end make the fixed 20 bytes by which readers index the table.
        ASSERT_TRUE(std::regex_match(entry, std::regex(R"(\d{10} 00000 n \n)"))) << entry;
        const std::string head = std::to_string(number) + " 0 obj\n";
        EXPECT_EQ(file.compare(std::stoul(entry.substr(0, 10)), head.size(), head), 0) << number;
    }
    const std::size_t data = file.find("stream\n") + 7;
    EXPECT_NE(file.find("/Length 14 >>"), std::string::npos);
    EXPECT_EQ(file.substr(data, binary.size()), binary);
    EXPECT_EQ(file.compare(data + binary.size(), 11, "\nendstream\n"), 0);
    // The back-reference demands that both halves of the /ID are the same 32 digits.
    EXPECT_TRUE(std::regex_search(
        file,
        std::regex(
            R"(trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R /ID \[ <([0-9A-F]{32})> <\1> \] >>)")));
}

TEST(PdfFileWriter, TheIdentifierFollowsTheContent) {
    const auto written = [](const char* title) {
        PdfFileWriter writer(256);
        const std::size_t info = writer.allocate();
        writer.object(info, title);
        const std::string file = text(writer.finish(info, info));
        // Seven characters of "/ID [ <", 32 digits and the closing bracket make 40, so the whole
        // first identifier is compared.
        return file.substr(file.find("/ID"), 40);
    };
    EXPECT_EQ(written("<< /Title (A) >>"), written("<< /Title (A) >>"));
    EXPECT_NE(written("<< /Title (A) >>"), written("<< /Title (B) >>"));
}

// Object 2 is allocated but not written, which only finish() can notice. In the second writer,
// object() itself refuses a repeated number and one that was not allocated.
TEST(PdfFileWriter, AnObjectMissingOrWrittenTwiceIsAnError) {
    PdfFileWriter missing(64);
    missing.allocate();
    missing.allocate();
    missing.object(1, "<< >>");
    EXPECT_THROW(missing.finish(1, 1), PdfError);

    PdfFileWriter twice(64);
    twice.allocate();
    twice.object(1, "<< >>");
    EXPECT_THROW(twice.object(1, "<< >>"), PdfError);
    EXPECT_THROW(twice.object(2, "<< >>"), PdfError);
}

TEST(PdfContentStream, NumbersAreShortAndExact) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {12, "12"},
        {-0.5, "-0.5"},
        {841.89, "841.89"},
        {0.16863, "0.1686"},
        {-0.00001, "0"},
        {99.99996, "100"},
        {1e9, "1000000000"},
        {0.0005, "0.0005"},
        {-1234.5678, "-1234.5678"},
    };
    for (const auto& c : cases) {
        std::string out;
        PdfContentStream::appendNumber(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
    std::string out;
    // PDF has no notation for infinity or NaN, so they must throw rather than reach the stream.
    EXPECT_THROW(PdfContentStream::appendNumber(out, std::numeric_limits<double>::infinity()),
                 PdfError);
    EXPECT_THROW(PdfContentStream::appendNumber(out, std::nan("")), PdfError);
}

TEST(PdfContentStream, TextCodesAreWrittenInHexSoThatNoByteEndsTheString) {
    PdfContentStream content;
    // The count carries the string past its zero byte; the six bytes come out as 61 28 00 29 5C
    // FF.
    content.showText("F1", 9, Rgb::fromHex("#000000"), 10, 20, std::string("a(\0)\\\xFF>", 6));

    EXPECT_EQ(content.text(), "BT\n/F1 9 Tf\n0 0 0 rg\n10 20 Td\n<612800295CFF> Tj\nET\n");
}

} // namespace
} // namespace corvanta::testing
