// Texts that XML 1.0 cannot hold as they are still give a well-formed file.

#include "XmlReadBack.h"

#include "einvoice/XmlWriter.h"

#include <gmock/gmock.h>

namespace corvanta::testing {
namespace {

struct TextCase {
    std::string name;
    std::string text;
    std::string readBack;
};

class XmlText : public ::testing::TestWithParam<TextCase> {};

// The same text goes in as element content and as an attribute value, since a quote that is
// harmless in content could end an attribute. Output that is not well-formed makes the XmlReadBack
// constructor throw, which fails the test.
TEST_P(XmlText, IsWrittenSoThatTheFileStaysWellFormed) {
    einvoice::XmlWriter writer;
    writer.start("root");
    writer.element("text", GetParam().text, "note", GetParam().text);
    writer.end();
    const XmlReadBack xml(writer.finish());
    EXPECT_EQ(xml.one("/root/text"), GetParam().readBack);
    EXPECT_EQ(xml.one("/root/text/@note"), GetParam().readBack);
}

// Control characters come back as spaces and bad UTF-8 as U+FFFD (EF BF BD): one per byte for the
// overlong pair, but a single one for the three-byte surrogate. Literals are split after a hex
// escape because "\x01b" would read as the one character 0x1b.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlText,
    ::testing::Values(TextCase{"Markup", "<a & 'b' \"c\">", "<a & 'b' \"c\">"},
                      TextCase{"Unicode", "Ωμέγα 漢字 😀", "Ωμέγα 漢字 😀"},
                      TextCase{"ControlCharacters",
                               "a\x01"
                               "b\x1f"
                               "c",
                               "a b c"},
                      TextCase{"BrokenUtf8",
                               "a\xff"
                               "b\xc3",
                               "a\xEF\xBF\xBD"
                               "b\xEF\xBF\xBD"},
                      TextCase{"Overlong", "\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      TextCase{"Surrogate", "\xed\xa0\x80", "\xEF\xBF\xBD"},
                      TextCase{"NotACharacter", "\xef\xbf\xbe", "\xEF\xBF\xBD"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvanta::testing
