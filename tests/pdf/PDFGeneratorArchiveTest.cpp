// The file as an archive keeps it: PDF/A-3b's metadata, colour intent and identifier, every
// stream but the metadata compressed, nothing PDF/A forbids; and an invoice's Factur-X XML
// carried byte for byte as its associated file.

#include "PdfTestFixture.h"

#include "pdf/PDFGenerator.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace corvanta::testing {
namespace {

// The single quotes make the shell pass a path with spaces as one argument; the path itself must
// not contain a single quote.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

std::string sampleInvoiceXml() {
    return readFile(std::filesystem::path(CORVANTA_PDF_TEST_DATA) / "cii-subscription.xml");
}

// The tests write to one fixed path in the test's folder and then let outside tools (qpdf,
// pdfinfo, pdfdetach, exiftool) read it back, so what is checked is the finished file and not the
// generator's own view of it.
class PdfArchive : public PdfTest {
protected:
    std::filesystem::path file() const { return dir / "document.pdf"; }

    // Every call stores a new ten-item invoice before writing it, so number() stands for the
    // written document as long as a test calls this once.
    DocumentPdfResult write(const std::optional<std::string>& xml = std::nullopt) {
        PDFGenerator generator(store.db());
        return generator.write_document_pdf(invoice(DocumentStore::numberedItems(10)), file(), xml);
    }
    std::string number() { return store.db().get_all_invoices().front().invoice_number; }
};

TEST_F(PdfArchive, TheFileIsPdfA3bWithMetadataOutputIntentAndIdentifier) {
    write();

    // This is part of the sentence qpdf prints when its check finds no errors; a broken file gives
    // other text, and the search then returns npos.
    EXPECT_NE(runCommand("qpdf --check " + quoted(file())).find("No syntax or stream encoding"),
              std::string::npos);
    const std::string meta = runCommand("pdfinfo -meta " + quoted(file()));
    // XMP states part and conformance level as separate properties; 3 and B together claim
    // PDF/A-3b.
    EXPECT_NE(meta.find("<pdfaid:part>3</pdfaid:part>"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    // The title is a language alternative in XMP, so the document number sits in a list item
    // marked x-default and not directly in the title element.
    EXPECT_NE(meta.find("<rdf:li xml:lang=\"x-default\">" + number() + "</rdf:li>"),
              std::string::npos);
    EXPECT_NE(meta.find("<xmp:CreatorTool>Corvanta Offline</xmp:CreatorTool>"), std::string::npos);
    // A time exact to the second can be expected because the fixture's clock does not follow real
    // time.
    EXPECT_NE(meta.find("<xmp:CreateDate>2024-03-05T14:07:09</xmp:CreateDate>"), std::string::npos);

    // The information dictionary says the same as the XMP.
    const std::string info = runCommand("pdfinfo -isodates " + quoted(file()));
    // The \s+ takes up pdfinfo's column padding, and the closing \n makes sure nothing follows the
    // number. A number such as INV-202403-0001 has no character that is special in a regular
    // expression.
    EXPECT_TRUE(std::regex_search(info, std::regex("Title:\\s+" + number() + "\\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Creator:\\s+Corvanta Offline\\n")));
    EXPECT_TRUE(std::regex_search(info, std::regex("Producer:\\s+Corvanta Offline\\n")));
    EXPECT_TRUE(std::regex_search(info, std::regex("CreationDate:\\s+2024-03-05T14:07:09")));

    const std::string raw = readFile(file());
    // The identifier is a pair of 16-byte strings, hence 32 hex digits in each; it is searched for
    // in the raw bytes, outside any compressed stream.
    EXPECT_TRUE(std::regex_search(raw, std::regex(R"(/ID \[ <[0-9A-F]{32}> <[0-9A-F]{32}> \])")));
    const PdfInspector pdf(file());
    const std::string plain = readFile(file()); // compressed: no operator reads as text
    // BT opens a text object in a content stream. Seeing it in the raw bytes would mean that a
    // page's content was stored uncompressed.
    EXPECT_EQ(plain.find("BT\n"), std::string::npos);
    const std::string json = runCommand("qpdf --json --json-key=qpdf " + quoted(file()));
    // From here on qpdf's JSON is searched, since it also shows objects that the raw bytes may
    // hold in compressed form.
    EXPECT_NE(json.find("/GTS_PDFA1"), std::string::npos);
    EXPECT_NE(json.find("/DestOutputProfile"), std::string::npos);
    // An embedded file is allowed in PDF/A-3, but this document was written without XML and so
    // must have none. As a substring, the last name also catches /EmbeddedFiles.
    for (const char* forbidden : {"/Encrypt", "/JavaScript", "/JS", "/LZWDecode", "/EmbeddedFile"})
        EXPECT_EQ(json.find(forbidden), std::string::npos) << forbidden;
}

TEST_F(PdfArchive, TenItemsWithoutPicturesStayUnderSixtyKilobytes) {
    write();

    EXPECT_LT(std::filesystem::file_size(file()), 60u * 1024);
}

TEST_F(PdfArchive, AnInvoiceCarriesItsFacturXXmlByteForByte) {
    const std::string xml = sampleInvoiceXml();
    const DocumentPdfResult result = write(xml);
    // The result's flag is compared with the file itself further down, so the two cannot disagree
    // unnoticed.
    EXPECT_TRUE(result.einvoice_attached);

    EXPECT_NE(runCommand("qpdf --check " + quoted(file())).find("No syntax or stream encoding"),
              std::string::npos);
    const std::string list = runCommand("pdfdetach -list " + quoted(file()));
    // The count and the first entry's name are matched as one string across the line break.
    EXPECT_NE(list.find("1 embedded files\n1: factur-x.xml"), std::string::npos) << list;
    const std::filesystem::path extracted = dir / "extracted.xml";
    // The 1 is the attachment's number in the listing above; saving it under another name keeps
    // the extracted copy apart from the PDF.
    runCommand("pdfdetach -save 1 -o " + quoted(extracted) + " " + quoted(file()));
    EXPECT_EQ(readFile(extracted), xml);

    const std::string json = runCommand("qpdf --json --json-key=qpdf " + quoted(file()));
    EXPECT_NE(json.find("\"/AFRelationship\": \"/Alternative\""), std::string::npos);
    // In the file the slash inside this name has to be escaped as #2F; the JSON shows it decoded.
    EXPECT_NE(json.find("\"/Subtype\": \"/text/xml\""), std::string::npos);
    // The size is that of the XML before compression, so it equals the string's length however the
    // stream is stored.
    EXPECT_NE(json.find("\"/Size\": " + std::to_string(xml.size())), std::string::npos);
    // qpdf marks text strings with u:, and the digits after D: run from year to second: 2024 03 05
    // 14 07 09.
    EXPECT_NE(json.find("\"/ModDate\": \"u:D:20240305140709\""), std::string::npos);
    EXPECT_NE(json.find("\"/AF\""), std::string::npos);

    // The XMP declares the Factur-X schema and its fields, as exiftool reads them.
    const std::string fields = runCommand("exiftool -s -XMP-fx:all " + quoted(file()));
    EXPECT_TRUE(std::regex_search(fields, std::regex(R"(DocumentType\s+: INVOICE)"))) << fields;
    EXPECT_TRUE(std::regex_search(fields, std::regex(R"(DocumentFileName\s+: factur-x\.xml)")));
    EXPECT_TRUE(std::regex_search(fields, std::regex(R"(Version\s+: 1\.0)")));
    EXPECT_TRUE(std::regex_search(fields, std::regex(R"(ConformanceLevel\s+: EN 16931)")));
    const std::string meta = runCommand("pdfinfo -meta " + quoted(file()));
    // PDF/A requires XMP properties outside its predefined schemas to be described in an extension
    // schema; this prefix shows that the description is there.
    EXPECT_NE(meta.find("<pdfaSchema:prefix>fx</pdfaSchema:prefix>"), std::string::npos);
}

TEST_F(PdfArchive, OnlyAnInvoiceCarriesTheXml) {
    PDFGenerator generator(store.db());
    const std::int64_t quotation = invoice(DocumentStore::numberedItems(1), 0, "Quotation");

    // The XML is the same as in the invoice test, so the kind of document alone decides that
    // nothing is attached.
    const DocumentPdfResult result =
        generator.write_document_pdf(quotation, file(), sampleInvoiceXml());

    EXPECT_FALSE(result.einvoice_attached);
    EXPECT_NE(runCommand("pdfdetach -list " + quoted(file())).find("0 embedded files"),
              std::string::npos);
}

TEST_F(PdfArchive, TheSettingIsOnByDefaultAndTurnsTheAttachmentOff) {
    // Read before anything sets it, so this is the default of a fresh store.
    EXPECT_TRUE(store.db().attaches_einvoice_to_pdfs());
    store.db().set_attaches_einvoice_to_pdfs(false);
    EXPECT_FALSE(store.db().attaches_einvoice_to_pdfs());

    // The XML is still handed over here; the setting has to keep it out.
    const DocumentPdfResult result = write(sampleInvoiceXml());

    EXPECT_FALSE(result.einvoice_attached);
    EXPECT_NE(runCommand("pdfdetach -list " + quoted(file())).find("0 embedded files"),
              std::string::npos);
    // The metadata must not announce an attachment that the file does not carry.
    EXPECT_EQ(runCommand("pdfinfo -meta " + quoted(file())).find("factur-x"), std::string::npos);
    store.db().set_attaches_einvoice_to_pdfs(true);
    EXPECT_TRUE(store.db().attaches_einvoice_to_pdfs());
}

} // namespace
} // namespace corvanta::testing
