// Text in any script its fonts hold: what is stored comes back out of the file exactly, and a
// character no font holds is reported, never replaced by another.

#include "PdfTestFixture.h"

#include "pdf/PDFGenerator.h"

#include <gtest/gtest.h>

#include <regex>

namespace corvanta::testing {
namespace {

class PdfScripts : public PdfTest {
protected:
    // Prints a document with the text in the company name, the customer's name and address,
    // and an item; gives the result.
    DocumentPdfResult printEverywhere(const std::string& text) {
        setting("company_name", text);
        const std::int64_t customer = store.addCustomer({text, "", "", text + " 1", std::nullopt});
        const std::int64_t id = store.addDocument(customer, {{{text, 2, 2, 4}}, 0});
        PDFGenerator generator(store.db());
        return generator.write_document_pdf(id, dir / "document.pdf");
    }
};

struct Script {
    const char* name;
    const char* text;
};

class PdfScriptTable : public PdfScripts, public ::testing::WithParamInterface<Script> {};

TEST_P(PdfScriptTable, StoredTextComesBackExactly) {
    const std::string text = GetParam().text;
    const DocumentPdfResult result = printEverywhere(text);
    EXPECT_EQ(result.missing_characters, "");
    EXPECT_EQ(result.message(), "");

    const PdfInspector pdf(dir / "document.pdf");
    // Company name (header), customer name, item name; the address with its suffix.
    EXPECT_EQ(pdf.find(text).size(), 3u);
    EXPECT_TRUE(pdf.contains(text + " 1"));
    // Right-aligned by the same widths the reader uses.
    EXPECT_NEAR(pdf.find(text).front().right, kRightMargin, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PdfScriptTable,
    ::testing::Values(Script{"Polish", "Zoë Łukasiewicz, ul. Świętokrzyska 1, Łódź"},
                      Script{"Turkish", "Işıl Güneş Şahinoğlu, İstanbul"},
                      Script{"Greek", "Αθηνά Παπαδοπούλου, Θεσσαλονίκη"},
                      Script{"Cyrillic", "Жанна Щербакова, Санкт-Петербург"},
                      Script{"Vietnamese", "Nguyễn Thị Hương, Hà Nội"},
                      Script{"Czech", "Příliš žluťoučký kůň úpěl ďábelské ódy"},
                      Script{"Rupee", "₹50.00"}, Script{"Naira", "₦1,250.00"},
                      // Liberation lacks these; DejaVu Sans shows them in the same line.
                      Script{"Fallback", "Menu ★ ✓ ₽100 ₺5 ₸7"}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

TEST_F(PdfScripts, CharactersLiberationLacksComeFromDejaVuSansInTheSameLine) {
    printEverywhere("Price ₹50 ★");

    const PdfInspector pdf(dir / "document.pdf");
    EXPECT_EQ(pdf.find("Price ₹50 ★").size(), 3u);
    const std::string fonts = pdf.fonts();
    for (const char* name : {"DejaVuSans", "DejaVuSans-Bold"}) {
        const std::regex row(std::string(R"(\n[A-Z]{6}\+)") + name +
                             R"(\s+CID TrueType\s+Identity-H\s+yes\s+yes\s+yes\s)");
        EXPECT_TRUE(std::regex_search(fonts, row)) << name << " in\n" << fonts;
    }
}

TEST_F(PdfScripts, ACharacterNoFontHoldsIsReportedAndDrawnAsABox) {
    const DocumentPdfResult result = printEverywhere("Smile 🙂 漢 now");

    EXPECT_EQ(result.missing_characters, "🙂漢");
    EXPECT_EQ(
        result.message(),
        "Some characters cannot be printed with the installed fonts and show as boxes: 🙂漢");
    const PdfInspector pdf(dir / "document.pdf");
    std::string all;
    for (const PdfTextLine& line : pdf.lines())
        all += line.text + "\n";
    EXPECT_EQ(all.find('?'), std::string::npos) << all;
    EXPECT_NE(all.find("Smile"), std::string::npos) << all;
    EXPECT_NE(all.find("now"), std::string::npos) << all;
    // One outlined box per missing character in each of the four texts, in the text colour.
    int boxes = 0;
    // (The table's row outlines are 30 points tall.)
    for (const PdfRect& rect : pdf.rects())
        boxes += !rect.filled && rect.height < 10;
    EXPECT_EQ(boxes, 4 * 2);
}

TEST_F(PdfScripts, ASoftHyphenIsNotDrawn) {
    const DocumentPdfResult result = printEverywhere("Co\u00ADoperative");

    EXPECT_EQ(result.missing_characters, "");
    const PdfInspector pdf(dir / "document.pdf");
    EXPECT_EQ(pdf.find("Cooperative").size(), 3u);
    EXPECT_FALSE(pdf.contains("Co-operative"));
    EXPECT_NEAR(pdf.find("Cooperative").front().right, kRightMargin, 0.02);
}

TEST_F(PdfScripts, ControlCharactersAreReportedNotPrinted) {
    const DocumentPdfResult result = printEverywhere("Tab\there");

    EXPECT_EQ(result.missing_characters, "\t");
}

} // namespace
} // namespace corvanta::testing
