#include "pdf/PDFGenerator.h"

#include "pdf/BrandingImages.h"
#include "pdf/ImageCache.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PrintedDocument.h"
#include "pdf/RasterImage.h"

#include "common/TemporaryFile.h"
#include "database/DatabaseManager.h"
#include "database/Fernet.h"

#include <stdexcept>
#include <system_error>

namespace corvanta {

namespace {

std::string settingOr(DatabaseManager& db, const std::string& key, const std::string& fallback) {
    const std::optional<std::string> value = db.get_setting(key);
    return value && !value->empty() ? *value : fallback;
}

// Only a path naming something that exists is drawn; anything else means "no image".
bool namesExistingFile(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

// A signature or stamp that cannot be read is simply left out.
std::shared_ptr<const PreparedImage> loadIfReadable(const std::string& path) {
    if (!namesExistingFile(path))
        return nullptr;
    try {
        return ImageCache::shared().load(path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

PrintedDocument::Customer toCustomer(const Row& row) {
    return {toText(row[0]), toText(row[1]), toText(row[2]), toText(row[3]), toText(row[4])};
}

PrintedDocument::Item toItem(const Row& row) {
    return {toText(row[0]), row[1], toReal(row[2]), toReal(row[3])};
}

} // namespace

PDFGenerator::PDFGenerator(DatabaseManager& db_manager)
    : db(db_manager) {
    load_branding();
}

void PDFGenerator::load_branding() {
    company_name = settingOr(db, "company_name", "Corvanta Business");
    company_address = settingOr(db, "company_address", "");
    company_phone = settingOr(db, "company_phone", "");
    company_email = settingOr(db, "company_email", "");
    currency = db.get_currency_symbol();
    logo_path = settingOr(db, "logo_path", "");
    stamp_path = settingOr(db, "stamp_path", "");
    signature_path = settingOr(db, "signature_path", "");
}

ImageSize PDFGenerator::get_image_dimensions(const std::filesystem::path& image_path,
                                             double max_width, double max_height) const {
    try {
        const RasterImage image = RasterImage::load(image_path);
        return ImageSize::fitting(image.width, image.height, max_width, max_height);
    } catch (...) {
        return {max_width, max_height};
    }
}

PrintedDocument PDFGenerator::read_document(std::int64_t document_id) {
    SqliteCursor& cursor = db.cursor();
    const std::vector<Value> id = {document_id};
    const std::optional<Row> header =
        cursor
            .execute("SELECT document_type, invoice_number, date_created, status "
                     "FROM invoices WHERE id = ?",
                     id)
            .fetchone();
    const std::optional<Row> customer =
        cursor
            .execute("SELECT c.name, c.address, c.phone, c.email, c.tax_pin "
                     "FROM invoices i JOIN customers c ON i.customer_id = c.id WHERE i.id = ?",
                     id)
            .fetchone();
    const std::vector<Row> items =
        cursor
            .execute("SELECT product_name, quantity, unit_price, total_price "
                     "FROM invoice_items WHERE invoice_id = ? ORDER BY id",
                     id)
            .fetchall();
    const std::optional<Row> totals =
        cursor
            .execute("SELECT subtotal, tax_rate, tax_amount, discount, total_amount "
                     "FROM invoices WHERE id = ?",
                     id)
            .fetchone();

    if (!header || !totals)
        throw std::runtime_error("Document " + std::to_string(document_id) + " not found");
    PrintedDocument doc;
    doc.document_type = toText((*header)[0]);
    doc.invoice_number = toText((*header)[1]);
    doc.date_created = toText((*header)[2]);
    doc.status = toText((*header)[3]);
    if (!customer)
        throw std::runtime_error("Customer for document " + doc.invoice_number + " not found");
    doc.customer = toCustomer(*customer);
    doc.customer.tax_pin = decrypt_pin(doc.customer.tax_pin);
    for (const Row& row : items)
        doc.items.push_back(toItem(row));
    doc.subtotal = toReal((*totals)[0]);
    doc.tax_rate = toReal((*totals)[1]);
    doc.tax_amount = toReal((*totals)[2]);
    doc.discount = toReal((*totals)[3]);
    doc.total_amount = toReal((*totals)[4]);
    return doc;
}

std::string PDFGenerator::decrypt_pin(const std::string& stored) const {
    if (stored.empty())
        return {};
    try {
        return db.decrypt_data(stored).value_or("");
    } catch (const InvalidToken&) {
        // The token's own failure says nothing on purpose; tell the user what it means.
        throw std::runtime_error("Tax PIN cannot be decrypted with the current key");
    }
}

BrandingImages PDFGenerator::load_images() const {
    BrandingImages images;
    if (namesExistingFile(logo_path)) {
        try {
            images.logo = ImageCache::shared().load(logo_path);
        } catch (const ImageError& e) {
            throw std::runtime_error("Logo " + logo_path + " cannot be drawn: " + e.what());
        }
    }
    images.signature = loadIfReadable(signature_path);
    images.stamp = loadIfReadable(stamp_path);
    return images;
}

std::filesystem::path
PDFGenerator::generate_document_pdf(std::int64_t document_id,
                                    const std::filesystem::path& output_path) {
    load_branding();
    const PrintedDocument doc = read_document(document_id);
    const BrandingImages images = load_images();

    PdfCanvas canvas;
    draw_document(canvas, doc, images);
    TemporaryFile file(output_path);
    file.write(canvas.save());
    file.commit();
    return output_path;
}

std::filesystem::path PDFGenerator::generate_invoice_pdf(std::int64_t invoice_id,
                                                         const std::filesystem::path& output_path) {
    return generate_document_pdf(invoice_id, output_path);
}

} // namespace corvanta
