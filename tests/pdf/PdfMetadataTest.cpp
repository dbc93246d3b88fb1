// What the file says about itself: text strings any reader decodes, dates in both forms, and
// an XMP packet that stays well-formed whatever the title holds.

#include "pdf/PdfMetadata.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(PdfMetadata, TextStringsAreLiteralsForAsciiAndUtf16Otherwise) {
    const struct {
        const char* name;
        const char* utf8;
        const char* written;
    } cases[] = {
        {"ascii", "INV-202403-0001", "(INV-202403-0001)"},
        {"parentheses and backslash", "a(b)\\c", "(a\\(b\\)\\\\c)"},
        {"latin", "Łódź", "<FEFF014100F30064017A>"},
        {"beyond the basic plane", "🙂", "<FEFFD83DDE42>"},
        {"control character", "a\nb", "<FEFF0061000A0062>"},
        {"empty", "", "()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdf_metadata::textString(c.utf8), c.written) << c.name;
}

TEST(PdfMetadata, DatesAgreeInBothForms) {
    const LocalDateTime t{2024, 3, 5, 14, 7, 9};
    EXPECT_EQ(pdf_metadata::pdfDate(t), "D:20240305140709");
    EXPECT_EQ(pdf_metadata::xmpDate(t), "2024-03-05T14:07:09");
}

TEST(PdfMetadata, TheTitleIsEscapedInTheXmp) {
    const std::string xmp = pdf_metadata::xmpPacket({"A&B <C> \"D\"", {}, false});

    EXPECT_NE(xmp.find(">A&amp;B &lt;C&gt; &quot;D&quot;</rdf:li>"), std::string::npos) << xmp;
    EXPECT_EQ(xmp.find("fx:"), std::string::npos);
    EXPECT_EQ(xmp.rfind("<?xpacket end=\"w\"?>"), xmp.size() - 19);
}

} // namespace
} // namespace corvanta
