/*
 * Checks CSV writing and reading against each other and against exact text. The helpers run both
 * sides through string streams, so no files are needed. Tables of cases cover how the separator is
 * found in the header and which message a refused file gives; the remaining tests cover quoting,
 * line counting, the length limit and UTF-8 checking.
 */
#include "common/CsvReader.h"
#include "common/CsvWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvanta {
namespace {

using Fields = std::vector<std::string>;

CsvTable read(const std::string& text, CsvLimits limits = {}) {
    std::istringstream in(text);
    return readCsv(in, limits);
}

// Drops the line numbers, so that records can be compared with plain lists of fields.
std::vector<Fields> fieldsOf(const CsvTable& table) {
    std::vector<Fields> all;
    for (const auto& r : table.records)
        all.push_back(r.fields);
    return all;
}

std::string written(const std::vector<Fields>& records) {
    std::ostringstream out;
    CsvWriter writer(out);
    for (const auto& r : records)
        writer.writeRecord(r);
    return out.str();
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    // The text opens with the UTF-8 byte order mark and the record ends in CR LF. A semicolon or a
    // leading blank also brings quotes, while an empty field stays bare.
    EXPECT_EQ(
        written({{"plain", "a,b", "say \"hi\"", "two\r\nlines", "", " pad", "x;y"}}),
        "\xEF\xBB\xBFplain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,\" pad\",\"x;y\"\r\n");
}

TEST(CsvWriter, CountsBytesWritten) {
    std::ostringstream out;
    CsvWriter writer(out);
    writer.writeRecord({"a", "b"});
    // The count takes in the byte order mark and the line end: 3 + 3 + 2 = 8 bytes here.
    EXPECT_EQ(writer.bytesWritten(), out.str().size());
}

TEST(CsvReader, ReadsBackWhatTheWriterWrote) {
    // Line breaks inside a field must come back unchanged, whether LF, CR LF or a lone CR.
    const std::vector<Fields> records = {{"name", "note"},
                                         {"Ünïcødé 名前", "a,b;c\td"},
                                         {"\"quoted\"", "line\nbreak\r\nand CR\r"},
                                         {"", " blanks "}};
    const CsvTable table = read(written(records));
    EXPECT_EQ(fieldsOf(table), records);
    EXPECT_EQ(table.separator, ',');
}

struct SeparatorCase {
    const char* name;
    const char* text;
    char separator;
};

class CsvSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(CsvSeparator, IsFoundInTheHeader) {
    const CsvTable table = read(GetParam().text);
    EXPECT_EQ(table.separator, GetParam().separator);
    ASSERT_EQ(table.records.size(), 2u);
    // The value 1,5 has to stay one field in each case: quoted where the comma separates, bare
    // where a semicolon or tab does.
    EXPECT_EQ(table.records[1].fields, (Fields{"1,5", "x"}));
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvSeparator,
    ::testing::Values(SeparatorCase{"comma", "name,price\n\"1,5\",x\n", ','},
                      SeparatorCase{"semicolon", "name;price\n1,5;x\n", ';'},
                      SeparatorCase{"tab", "name\tprice\n1,5\tx\n", '\t'},
                      SeparatorCase{"quoted_comma_in_semicolon_header", "\"a,b\";price\n1,5;x\n",
                                    ';'},
                      SeparatorCase{"byte_order_mark", "\xEF\xBB\xBFname;price\r\n1,5;x\r\n", ';'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, CountsLinesOfRecordsWithBreaksInside) {
    const CsvTable table = read("h\n\"a\nb\"\n\nc\rd\r\n");
    ASSERT_EQ(table.records.size(), 4u);
    EXPECT_EQ(table.records[1].line, 2u);
    EXPECT_EQ(table.records[2].line, 5u); // the empty line 4 is left out
    EXPECT_EQ(table.records[3].line, 6u);
}

TEST(CsvReader, FillsTheLastFieldWithoutALineEnd) {
    EXPECT_EQ(fieldsOf(read("a,b\n1,")), (std::vector<Fields>{{"a", "b"}, {"1", ""}}));
}

TEST(CsvReader, EmptyTextHasNoRecords) {
    EXPECT_TRUE(read("").records.empty());
    // A byte order mark and empty lines make no record, not even one with an empty field.
    EXPECT_TRUE(read("\xEF\xBB\xBF\r\n\n").records.empty());
}

struct BadCase {
    const char* name;
    std::string text;
    const char* message;
};

class CsvRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvRefused, WithAMessage) {
    try {
        // The limit of 64 bytes is what the long rows exceed, one of them by a single byte.
        read(GetParam().text, CsvLimits{64});
        FAIL() << "read";
    } catch (const CsvError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvRefused,
    ::testing::Values(
        BadCase{"nul_byte", std::string("a,b\n1\0,2\n", 9),
                "The file holds binary data, not CSV text."},
        BadCase{"latin1", "name\nJos\xE9\n",
                "Line 2 is not UTF-8 text: save the file as CSV in UTF-8."},
        BadCase{"overlong_utf8", "name\n\xC0\xAF\n",
                "Line 2 is not UTF-8 text: save the file as CSV in UTF-8."},
        BadCase{"long_line", "name\n" + std::string(65, 'x'),
                "Line 2 is longer than 64 bytes: this does not look like a CSV file."},
        BadCase{"long_header", std::string(100, 'x'),
                "Line 1 is longer than 64 bytes: this does not look like a CSV file."},
        BadCase{"open_quote", "name\n\"abc\nd\n", "Line 2: a quoted field is never closed."}),
    [](const auto& info) { return std::string(info.param.name); });

// A huge file of one line is refused after the limit, not read whole.
TEST(CsvReader, StopsReadingAtTheLimit) {
    // The text is 10 MiB and the limit 1 MiB. Stopping before 2 MiB leaves the reader room to
    // overshoot by a buffer.
    std::istringstream in(std::string(10 << 20, 'x'));
    EXPECT_THROW(readCsv(in, CsvLimits{1 << 20}), CsvError);
    EXPECT_LT(in.tellg(), std::streampos(2 << 20));
}

TEST(Utf8, AcceptsEveryPlaneAndRefusesSurrogates) {
    // The accepted text holds characters of one, two, three and four bytes.
    EXPECT_TRUE(isValidUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));     // U+D800
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")); // beyond U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));         // cut short
}

} // namespace
} // namespace corvanta
