#include "pdf/PDFGenerator.h"

#include "pdf/BrandingImages.h"
#include "pdf/PdfCanvas.h"
#include "pdf/RasterImage.h"
#include "pdf/Utf8.h"

#include "common/Clock.h"
#include "common/TemporaryFile.h"
#include "database/DatabaseManager.h"
#include "database/PrintedDocument.h"

#include <stdexcept>
#include <utility>

namespace corvanta {

namespace {

// Every reader of a setting treats an empty value like a missing one.
std::string orDefault(const std::string& value, const char* fallback) {
    return value.empty() ? fallback : value;
}

} // namespace

PDFGenerator::PDFGenerator(DatabaseManager& db_manager)
    : db_(db_manager) {
    load_branding();
}

void PDFGenerator::load_branding() {
    apply_branding(db_.get_printing_settings());
}

void PDFGenerator::apply_branding(const PrintingSettings& settings) {
    branding_ = settings;
    branding_.company_name = orDefault(settings.company_name, "Corvanta Business");
}

ImageSize PDFGenerator::get_image_dimensions(const std::filesystem::path& image_path,
                                             double max_width, double max_height) const {
    try {
        // The header alone gives the size; nothing is decoded.
        const ImageInfo info = RasterImage::probe(RasterImage::readFile(image_path), image_path);
        return ImageSize::fitting(info.uprightWidth(), info.uprightHeight(), max_width, max_height);
    } catch (...) {
        return {max_width, max_height};
    }
}

PrintedDocument PDFGenerator::read_document(std::int64_t document_id) {
    DocumentPrintout printout = db_.get_printed_document(document_id);
    apply_branding(printout.settings);
    if (!printout.document)
        throw std::runtime_error("Document " + std::to_string(document_id) + " not found");
    PrintedDocument& doc = *printout.document;
    if (!doc.customer)
        throw std::runtime_error("Customer for document " + doc.invoice_number + " not found");
    // From here on the PIN is the plain text the page shows.
    doc.customer->tax_pin = decrypt_pin(doc.customer->tax_pin);
    return std::move(doc);
}

std::string PDFGenerator::decrypt_pin(const std::string& stored) const {
    if (stored.empty())
        return {};
    try {
        return db_.decrypt_data(stored).value_or("");
    } catch (const UnreadableField&) {
        // The token's own failure says nothing on purpose; tell the user what it means.
        throw std::runtime_error("Tax PIN cannot be decrypted with the current key");
    }
}

BrandingImages PDFGenerator::load_images() const {
    return BrandingImages::load(branding_.logo_path, branding_.signature_path, branding_.stamp_path,
                                db_.backup_dir() / "assets");
}

std::filesystem::path
PDFGenerator::generate_document_pdf(std::int64_t document_id,
                                    const std::filesystem::path& output_path) {
    return write_document_pdf(document_id, output_path).path;
}

DocumentPdfResult PDFGenerator::write_document_pdf(std::int64_t document_id,
                                                   const std::filesystem::path& output_path,
                                                   const std::optional<std::string>& facturx_xml) {
    // The branding and the document come from one read of the store.
    const PrintedDocument doc = read_document(document_id);
    const BrandingImages images = load_images();

    PdfCanvas canvas;
    canvas.setInfo({doc.invoice_number, clock().now()});
    DocumentPdfResult result;
    // Factur-X declares the document an invoice; a quotation or receipt never carries it.
    if (facturx_xml && doc.document_type == "Invoice" && db_.attaches_einvoice_to_pdfs()) {
        canvas.attachFacturX(*facturx_xml);
        result.einvoice_attached = true;
    }
    draw_document(canvas, doc, images);
    TemporaryFile file(output_path);
    file.write(canvas.save());
    file.commit();
    result.path = output_path;
    for (const char32_t c : canvas.missingCharacters())
        appendUtf8(result.missing_characters, c);
    return result;
}

std::filesystem::path PDFGenerator::generate_invoice_pdf(std::int64_t invoice_id,
                                                         const std::filesystem::path& output_path) {
    return generate_document_pdf(invoice_id, output_path);
}

} // namespace corvanta
