#pragma once

#include "database/PrintedDocument.h"
#include "pdf/DocumentPdfResult.h"
#include "pdf/ImageSize.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvanta {

struct BrandingImages;
class DatabaseManager;
class PdfCanvas;

// Lays out one stored document (invoice, receipt, quotation or delivery note) as a branded
// A4 PDF. The branding comes from the settings, read afresh for every document. A table too
// long for one page continues on further pages, with the totals, signature and stamp on the
// last one.
class PDFGenerator {
public:
    // Keeps the store object and reads the branding at once.
    explicit PDFGenerator(DatabaseManager& db_manager);

    void load_branding();

    // The size that fits the image file into max_width x max_height keeping its aspect
    // ratio, enlarging small images as well; the box itself when the file cannot be read.
    // The picture is taken as it is seen, turned by its EXIF orientation; only the file's
    // header is read.
    ImageSize get_image_dimensions(const std::filesystem::path& image_path, double max_width,
                                   double max_height) const;

    // Writes the document with that invoices id to output_path, replacing any file there only
    // once the new one is complete, and returns output_path. Throws std::runtime_error (or
    // the store's DatabaseError) and then leaves no new file behind.
    std::filesystem::path generate_document_pdf(std::int64_t document_id,
                                                const std::filesystem::path& output_path);
    // The same, telling what the file holds. With the invoice's Factur-X XML (the e-invoice
    // export's bytes) an invoice's PDF carries it as factur-x.xml, unless the store's
    // "Attach e-invoice data to PDFs" is off; other document types never do.
    DocumentPdfResult write_document_pdf(std::int64_t document_id,
                                         const std::filesystem::path& output_path,
                                         const std::optional<std::string>& facturx_xml = {});
    // The operation's older name.
    std::filesystem::path generate_invoice_pdf(std::int64_t invoice_id,
                                               const std::filesystem::path& output_path);

    // The branding the last document was drawn with (or the constructor read), the company
    // name's default in place of an empty one.
    const PrintingSettings& branding() const { return branding_; }

private:
    // Reading (PDFGenerator.cpp)
    void apply_branding(const PrintingSettings& settings);
    // The document with the branding as it stands now; the PIN decrypted.
    PrintedDocument read_document(std::int64_t document_id);
    std::string decrypt_pin(const std::string& stored) const;
    BrandingImages load_images() const;

    // Drawing (PDFGeneratorLayout.cpp)
    void draw_document(PdfCanvas& canvas, const PrintedDocument& doc,
                       const BrandingImages& images) const;
    double draw_branding_header(PdfCanvas& canvas, const BrandingImages& images) const;
    void draw_customer_block(PdfCanvas& canvas, const PrintedDocument& doc, double y_start) const;
    void draw_credit_reference(PdfCanvas& canvas, const PrintedDocument& doc, double y) const;
    double draw_table(PdfCanvas& canvas, const PrintedDocument& doc, double table_y,
                      std::size_t first, std::size_t count) const;
    void draw_table_header(PdfCanvas& canvas, const PrintedDocument& doc, double table_y) const;
    void draw_row(PdfCanvas& canvas, const PrintedDocument& doc, std::size_t index,
                  double row_y) const;
    void draw_totals(PdfCanvas& canvas, const PrintedDocument& doc, double row_y) const;
    void draw_signature_and_stamp(PdfCanvas& canvas, const BrandingImages& images) const;
    void draw_footer(PdfCanvas& canvas, const PrintedDocument& doc,
                     const std::string& timestamp) const;

    DatabaseManager& db_;
    PrintingSettings branding_;
};

} // namespace corvanta
