// The drawing half of PDFGenerator: the page sections in the order they are painted.

#include "pdf/PDFGenerator.h"

#include "pdf/BrandingImages.h"
#include "pdf/DocumentStyle.h"
#include "pdf/PdfCanvas.h"
#include "pdf/TablePagination.h"

#include "common/Clock.h"
#include "common/Formatting.h"
#include "database/PrintedDocument.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

namespace {

using namespace document_style;

constexpr Rgb kPaidGreen = Rgb::fromHex("#28a745");
constexpr Rgb kOtherStatusOrange = Rgb::fromHex("#fd7e14");

// Item table: four columns of 210, 62, 112 and 112 points from x = 50.
constexpr double kTableWidth = 496;
constexpr double kBandHeight = 32;
// Names start 15 points inside the table's left edge, at x = 65, and may run 190 points, to 255,
// before the quantity column starts at 260.
constexpr double kItemX = kLeft + 15;
constexpr double kQtyX = kLeft + 210 + 35;
// An item's name ends before the quantity's column begins.
constexpr double kItemWidth = 210 - 15 - 5;
// Right edges for right-aligned text: 50 + 384 - 15 = 419 for the price and 50 + 496 - 15 = 531
// for the total.
constexpr double kPriceX = kLeft + 210 + 62 + 112 - 15;
constexpr double kTotalX = kLeft + kTableWidth - 15;

// Totals block, right-hand.
constexpr double kTotalsLeft = kWidth - 350;

constexpr double kSignatureX = 70;
constexpr double kSignatureY = 100;
constexpr double kStampX = kWidth - 188;
constexpr double kStampY = 70;

// Compared exactly, capitals included, with the document type; a type spelt "delivery note" would
// get price cells and no status line.
constexpr const char* kDeliveryNote = "Delivery Note";

using LabelledValue = std::pair<const char*, const std::string*>;

// "{label}{value}" for every value that is not empty, in the given order.
std::vector<std::string> presentLines(std::initializer_list<LabelledValue> fields) {
    // The pairs hold pointers, so the strings have to outlive the call. An empty value takes no
    // slot in the result, and since callers step down once per returned line, it leaves no gap on
    // the page.
    std::vector<std::string> lines;
    for (const auto& [label, value] : fields) {
        if (!value->empty())
            lines.push_back(label + *value);
    }
    return lines;
}

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Whole quantities print in full without decimals (3, 10000000000000000), others in their
// shortest form (2.5).
std::string quantityText(const Value& quantity) {
    if (const auto* whole = std::get_if<std::int64_t>(&quantity))
        return std::to_string(*whole);
    if (!std::holds_alternative<double>(quantity))
        return toText(quantity);
    const double value = std::get<double>(quantity);
    // Infinity equals its own trunc, so it needs the isfinite test to stay out of the whole-number
    // branch; NaN and fractions leave here too.
    if (!std::isfinite(value) || std::trunc(value) != value)
        return shortestDecimal(value);
    if (value == 0)
        return "0"; // not "-0"
    // The largest double has 309 digits.
    std::array<char, 320> digits;
    // Fixed format writes 1e16 as 10000000000000000, without an exponent. The buffer has room for
    // the longest double and its minus sign, so the error code needs no check.
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed)
            .ptr;
    return std::string(digits.data(), end);
}

Rgb statusColour(const std::string& status) {
    if (status == "Unpaid")
        return kUnpaidRed;
    if (status == "Paid")
        return kPaidGreen;
    return kOtherStatusOrange;
}

// Other types leave the slot 55 points under the block's top free. draw_credit_reference starts in
// that same slot, so a type that prints a credited invoice must stay out of this list.
bool showsStatus(const std::string& type) {
    return type == "Invoice" || type == "Receipt" || type == kDeliveryNote;
}

// A reason in lines of at most `width` characters, broken between words where it can be.
std::vector<std::string> wrappedLines(const std::string& text, std::size_t width) {
    // Length is counted in bytes, so a line with accented letters holds fewer characters than a
    // plain one. Two spaces in a row give an empty word: inside a line this keeps both spaces, at
    // the start of a line it adds nothing.
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        // The line so far is closed first, to keep the order. At width 60 a plain word of 130
        // bytes gives two pieces of 60, and the last 10 bytes stay in word to share a line with
        // what follows.
        while (word.size() > width) { // a word longer than a line is cut
            if (!line.empty())
                lines.push_back(std::exchange(line, {}));
            std::size_t cut = width;
            // word[cut] would be the first byte of the rest; stepping back over continuation bytes
            // (10xxxxxx) makes the rest start on a whole character.
            while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                --cut; // never inside a UTF-8 character
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width)
            lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string grandTotalLabel(const std::string& type) {
    if (type == "Receipt")
        return "Amount Paid:";
    if (type == "Credit Note")
        return "Total Credited:";
    if (type == "Quotation")
        return "Estimated Total:";
    return "Grand Total:";
}

} // namespace

void PDFGenerator::draw_document(PdfCanvas& canvas, const PrintedDocument& doc,
                                 const BrandingImages& images) const {
    // Read once, so that the footers of all pages show the same minute however long the drawing
    // takes.
    const std::string timestamp = isoDateTimeMinutes(clock().now());
    canvas.addPage();
    const double y_start = draw_branding_header(canvas, images);
    draw_customer_block(canvas, doc, y_start);

    const double table_y = y_start - 150;
    // The discount flag is passed because draw_totals takes 15 more points for a discount line;
    // both must use the same test. The result needs at least one entry, as front() is read at
    // once, and its counts have to add up to the number of items.
    const std::vector<std::size_t> pages =
        TablePagination::rowsPerPage(doc.items.size(), table_y, doc.discount > 0);
    double row_y = draw_table(canvas, doc, table_y, 0, pages.front());
    std::size_t first = pages.front();
    // Drawing goes to the newest page only, so each footer has to be painted before addPage.
    // Counts of 12 and 5 put items 0 to 11 on the first page and 12 to 16 on the second. row_y
    // ends up below the last page's rows, where the totals begin.
    for (std::size_t page = 1; page < pages.size(); ++page) {
        draw_footer(canvas, doc, timestamp);
        canvas.addPage();
        row_y = draw_table(canvas, doc, TablePagination::kContinuationTableY, first, pages[page]);
        first += pages[page];
    }
    draw_totals(canvas, doc, row_y);
    draw_signature_and_stamp(canvas, images);
    draw_footer(canvas, doc, timestamp);
}

// Returns the y where the customer block starts; the table's place on the first page follows from
// it. With no logo the blue rule lies at kHeight - 100 and the result is kHeight - 150; a logo
// drawn 60 points high moves them to kHeight - 125 and kHeight - 175.
double PDFGenerator::draw_branding_header(PdfCanvas& canvas, const BrandingImages& images) const {
    const double y_pos = kHeight - 40;
    double header_bottom = y_pos - 50;
    if (images.logo) {
        const ImageSize logo =
            ImageSize::fitting(images.logo->width, images.logo->height,
                               BrandingImages::kLogoBox.width, BrandingImages::kLogoBox.height);
        canvas.drawImage(*images.logo, kLeft, y_pos - logo.height, logo.width, logo.height);
        header_bottom = y_pos - logo.height - 15;
    }

    canvas.drawText(branding_.company_name, kRight, kHeight - 50, PdfFont::HelveticaBold, 11,
                    kBrandBlue, TextAlign::Right);
    double y = kHeight - 68;
    for (const std::string& line : presentLines({{"", &branding_.company_address},
                                                 {"Phone: ", &branding_.company_phone},
                                                 {"Email: ", &branding_.company_email}})) {
        canvas.drawText(line, kRight, y, PdfFont::Helvetica, 8, kContactGrey, TextAlign::Right);
        y -= 15;
    }

    canvas.drawLine(kLeft, header_bottom - 10, kRight, header_bottom - 10, 2, kBrandBlue);
    return header_bottom - 60;
}

void PDFGenerator::draw_customer_block(PdfCanvas& canvas, const PrintedDocument& doc,
                                       double y_start) const {
    // The customer must be set before drawing, as it is dereferenced here at once.
    const PrintedDocument::Customer& customer = *doc.customer;
    canvas.drawText("Bill To:", kLeft, y_start, PdfFont::HelveticaBold, 10, kBrandBlue);
    canvas.drawText(customer.name, kLeft, y_start - 22, PdfFont::HelveticaBold, 9, kBlack);
    // With all four lines the last baseline is y_start - 85, clear of the table's blue band, whose
    // top is at y_start - 150 + 32 = y_start - 118.
    double y_cust = y_start - 40;
    for (const std::string& line : presentLines({{"", &customer.address},
                                                 {"Phone: ", &customer.phone},
                                                 {"Email: ", &customer.email},
                                                 {"Tax PIN: ", &customer.tax_pin}})) {
        canvas.drawText(line, kLeft, y_cust, PdfFont::Helvetica, 8, kDetailGrey);
        y_cust -= 15;
    }

    canvas.drawText(upperAscii(doc.document_type), kRight, y_start, PdfFont::HelveticaBold, 26,
                    kBrandBlue, TextAlign::Right);
    canvas.drawText(doc.document_type + " #: " + doc.invoice_number, kRight, y_start - 25,
                    PdfFont::HelveticaBold, 8, kBlack, TextAlign::Right);
    canvas.drawText("Date: " + doc.date_created, kRight, y_start - 40, PdfFont::HelveticaBold, 8,
                    kBlack, TextAlign::Right);
    if (showsStatus(doc.document_type)) {
        canvas.drawText("Status: " + doc.status, kRight, y_start - 55, PdfFont::HelveticaBold, 8,
                        statusColour(doc.status), TextAlign::Right);
    }
    if (!doc.credited_invoice_number.empty())
        draw_credit_reference(canvas, doc, y_start - 55);
}

// Under the credit note's number: the invoice it credits and why, the reason in as many
// lines as it takes down to the item table.
void PDFGenerator::draw_credit_reference(PdfCanvas& canvas, const PrintedDocument& doc,
                                         double y) const {
    canvas.drawText("Credit for invoice " + doc.credited_invoice_number + " of " +
                        doc.credited_invoice_date,
                    kRight, y, PdfFont::HelveticaBold, 8, kBlack, TextAlign::Right);
    constexpr std::size_t lineWidth = 60;
    // The fifth line lands at y_start - 55 - 5 * 12 = y_start - 115, just above the table band's
    // top at y_start - 118; a sixth would run into the band.
    constexpr std::size_t mostLines = 5;
    std::vector<std::string> lines = wrappedLines("Reason: " + doc.credit_reason, lineWidth);
    if (lines.size() > mostLines) {
        lines.resize(mostLines);
        lines.back() += " …";
    }
    for (const std::string& line : lines) {
        y -= 12;
        canvas.drawText(line, kRight, y, PdfFont::Helvetica, 8, kBlack, TextAlign::Right);
    }
}

// Draws items first to first + count - 1 and returns the y a further row would take, one row
// height below the last row's lower edge. With a count of 0 only the heading is drawn and the
// first row's position comes back, so draw_totals still gets a place to start.
double PDFGenerator::draw_table(PdfCanvas& canvas, const PrintedDocument& doc, double table_y,
                                std::size_t first, std::size_t count) const {
    draw_table_header(canvas, doc, table_y);
    double row_y = table_y - TablePagination::kFirstRowDrop;
    for (std::size_t index = first; index < first + count; ++index) {
        draw_row(canvas, doc, index, row_y);
        row_y -= TablePagination::kRowHeight;
    }
    return row_y;
}

void PDFGenerator::draw_table_header(PdfCanvas& canvas, const PrintedDocument& doc,
                                     double table_y) const {
    const bool deliveryNote = doc.document_type == kDeliveryNote;
    canvas.fillRect(kLeft, table_y, kTableWidth, kBandHeight, kBrandBlue);
    const double baseline = table_y + 18;
    const auto heading = [&](const char* text, double x, TextAlign align) {
        canvas.drawText(text, x, baseline, PdfFont::HelveticaBold, 10, kWhite, align);
    };
    heading("Item", kItemX, TextAlign::Left);
    heading("Qty", kQtyX, TextAlign::Centre);
    heading(deliveryNote ? "Description" : "Unit Price", kPriceX, TextAlign::Right);
    heading(deliveryNote ? "Total" : "Amount", kTotalX, TextAlign::Right);
}

namespace {

// The text as it fits `width` in the rows' font: whole, or cut after a whole character and
// ended in "…", so that a long name never runs over the figures beside it.
std::string fitted(const PdfCanvas& canvas, const std::string& text, double width) {
    // Font and size must be the ones draw_row uses for its cells, or the measured width would not
    // be the drawn one.
    const auto fits = [&](const std::string& t) {
        return canvas.textWidth(t, PdfFont::Helvetica, 9) <= width;
    };
    if (fits(text))
        return text;
    std::string cut = text;
    // One character goes per pass, and the rest is measured together with the mark. In "Café" the
    // last byte is a continuation byte, so the step back reaches the first byte of é and both are
    // erased.
    while (!cut.empty()) {
        // back to the start of the last UTF-8 character, then drop it
        std::size_t last = cut.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(cut[last]) & 0xC0) == 0x80)
            --last;
        cut.erase(last);
        if (fits(cut + "…"))
            return cut + "…";
    }
    return "…";
}

} // namespace

void PDFGenerator::draw_row(PdfCanvas& canvas, const PrintedDocument& doc, std::size_t index,
                            double row_y) const {
    const PrintedDocument::Item& item = doc.items[index];
    const double height = TablePagination::kRowHeight;
    // row_y is the row's lower edge. The stripe follows the item's index in the document, not its
    // place on the page, so a page that begins with index 13 begins white. The outline comes after
    // the fill, which would otherwise cover the line's inner half.
    canvas.fillRect(kLeft, row_y, kTableWidth, height, index % 2 == 0 ? kEvenRowFill : kWhite);
    canvas.strokeRect(kLeft, row_y, kTableWidth, height, 0.5, kRowOutline);

    const double baseline = row_y + 14;
    const auto cell = [&](const std::string& text, double x, TextAlign align) {
        canvas.drawText(text, x, baseline, PdfFont::Helvetica, 9, kBlack, align);
    };
    cell(fitted(canvas, item.product_name, kItemWidth), kItemX, TextAlign::Left);
    cell(quantityText(item.quantity), kQtyX, TextAlign::Centre);
    // On a delivery note this cell stays empty, while the total is still printed.
    if (doc.document_type != kDeliveryNote)
        cell(formatMoney(item.unit_price, branding_.currency), kPriceX, TextAlign::Right);
    cell(formatMoney(item.total_price, branding_.currency), kTotalX, TextAlign::Right);
}

// Works down from the y that draw_table returned. For row_y = 400 the upper rule is at 400, the
// subtotal at 385, the tax at 368, the lower rule at 350 and the grand total at 323. A discount
// goes to 351 and moves the last two to 335 and 308. The amounts are printed as stored; nothing is
// added up here.
void PDFGenerator::draw_totals(PdfCanvas& canvas, const PrintedDocument& doc, double row_y) const {
    const double total_y = row_y - 40;
    canvas.drawLine(kTotalsLeft, total_y + 40, kRight, total_y + 40, 1.5, kBrandBlue);

    const auto line = [&](const std::string& text, double y) {
        canvas.drawText(text, kRight, y, PdfFont::Helvetica, 9, kBlack, TextAlign::Right);
    };
    line("Subtotal: " + formatMoney(doc.subtotal, branding_.currency), total_y + 25);
    line("Tax (" + shortestDecimal(doc.tax_rate) +
             "%): " + formatMoney(doc.tax_amount, branding_.currency),
         total_y + 8);
    double grand_total_y = total_y - 15;
    if (doc.discount > 0) {
        line("Discount: -" + formatMoney(doc.discount, branding_.currency), total_y - 9);
        grand_total_y = total_y - 30;
    }

    canvas.drawLine(kTotalsLeft, grand_total_y + 5, kRight, grand_total_y + 5, 2.5, kBrandBlue);
    canvas.drawText(grandTotalLabel(doc.document_type) + " " +
                        formatMoney(doc.total_amount, branding_.currency),
                    kRight, grand_total_y - 22, PdfFont::HelveticaBold, 14, kBrandBlue,
                    TextAlign::Right);
}

// Stands at fixed places near the foot of the last page, however long the table is, so the
// pagination has to leave room above it. Only the pictures depend on images; the line and both
// captions are drawn in any case.
void PDFGenerator::draw_signature_and_stamp(PdfCanvas& canvas, const BrandingImages& images) const {
    double y_footer = 100;
    if (images.signature) {
        const PreparedImage& picture = *images.signature;
        const ImageSize size =
            ImageSize::fitting(picture.width, picture.height, BrandingImages::kSignatureBox.width,
                               BrandingImages::kSignatureBox.height);
        canvas.drawImage(picture, kSignatureX, kSignatureY, size.width, size.height);
        y_footer = 170 - size.height;
    }
    canvas.drawLine(kLeft, y_footer, 250, y_footer, 0.5, kContactGrey);
    canvas.drawText("Authorized Signature", 110, y_footer - 15, PdfFont::Helvetica, 8,
                    kContactGrey);

    if (images.stamp) {
        const PreparedImage& picture = *images.stamp;
        const ImageSize size =
            ImageSize::fitting(picture.width, picture.height, BrandingImages::kStampBox.width,
                               BrandingImages::kStampBox.height);
        canvas.drawImage(picture, kStampX, kStampY, size.width, size.height);
    }
    canvas.drawText("Official Stamp", kWidth - 138, 55, PdfFont::Helvetica, 8, kContactGrey);
}

void PDFGenerator::draw_footer(PdfCanvas& canvas, const PrintedDocument& doc,
                               const std::string& timestamp) const {
    canvas.drawText("Generated by Corvanta Offline | " + doc.document_type + " | " + timestamp,
                    kWidth / 2, 25, PdfFont::Helvetica, 6, kFooterGrey, TextAlign::Centre);
}

} // namespace corvanta
