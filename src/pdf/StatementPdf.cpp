/*
 * Lays out a customer's statement on PDF pages and writes it to disk. StatementPdf::write fetches
 * the statement, settings and images, has a StatementLayout draw them on a canvas, then saves the
 * canvas through a temporary file. The layout works from the top of the page down, with y measured
 * upwards from the bottom edge: header returns the height at which customer starts, and from the
 * table on the shared cursor y_ moves down by one row at a time. Balances and totals are printed
 * as they arrive in the statement; nothing is summed here.
 */
#include "pdf/StatementPdf.h"

#include "pdf/BrandingImages.h"
#include "pdf/PdfCanvas.h"

#include "common/Clock.h"
#include "common/Formatting.h"
#include "common/Money.h"
#include "common/TemporaryFile.h"
#include "database/DatabaseManager.h"
#include "database/PrintedDocument.h"
#include "pdf/DocumentStyle.h"

#include <string>
#include <vector>

namespace corvanta {

namespace {

using namespace document_style;

constexpr double kTableWidth = kRight - kLeft;
constexpr Rgb kOverdueRed = kUnpaidRed;

// Columns: date, reference, description, then the three amounts right-aligned.
constexpr double kDateX = kLeft + 8;
constexpr double kReferenceX = kLeft + 70;
constexpr double kDescriptionX = kLeft + 150;
constexpr double kChargeX = kLeft + 345;
constexpr double kCreditX = kLeft + 420;
constexpr double kBalanceX = kRight - 8;
// Charges are right-aligned, so they grow leftwards from kChargeX; 70 points are kept for them,
// which leaves 345 - 70 - 150 = 125 points for the description.
constexpr double kDescriptionWidth = kChargeX - 70 - kDescriptionX;

constexpr double kBandHeight = 24;
constexpr double kRowHeight = 20;
// Room kept under the last row of a page for the foot and the footer line.
constexpr double kLowestRow = 110;
// Lower edge of the heading band on a continuation page, not its top.
constexpr double kContinuationTop = kHeight - 60;

std::string orDefault(const std::string& value, const char* fallback) {
    return value.empty() ? fallback : value;
}

// The text cut to fit the width, ending in "..." when cut.
std::string fitted(const PdfCanvas& canvas, std::string text, double width) {
    // Measured in Helvetica 8, the font in which row draws its cells; changing one without the
    // other would make the cut miss the column.
    if (canvas.textWidth(text, PdfFont::Helvetica, 8) <= width)
        return text;
    // The dots are measured along with the text, so the result still fits once they are appended.
    // If nothing fits beside them, the text runs empty and "..." is returned alone.
    while (!text.empty() && canvas.textWidth(text + "...", PdfFont::Helvetica, 8) > width) {
        text.pop_back();
        // Never leave half of a UTF-8 sequence behind.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        // With its continuation bytes gone, a lead byte left at the end would start a truncated
        // sequence, so it goes too.
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
            text.pop_back();
    }
    return text + "...";
}

// Draws one statement on one canvas. It keeps references to the constructor's arguments, which
// must outlive it, while the timestamp is taken once so that the footers of all pages agree.
class StatementLayout {
public:
    StatementLayout(PdfCanvas& canvas, const CustomerStatement& statement,
                    const PrintingSettings& settings, const BrandingImages& images)
        : canvas_(canvas)
        , statement_(statement)
        , settings_(settings)
        , images_(images)
        , currency_(settings.currency)
        , timestamp_(isoDateTimeMinutes(clock().now())) {}

    void draw() {
        canvas_.addPage();
        const double y = header();
        customer(y);
        // The cursor is the lower edge of the next band or row. The customer's details reach down
        // to y - 70 at most, and the 24-point band placed here has its top at y - 96, so the two
        // stay apart.
        y_ = y - 120;
        tableHeading();
        // The opening balance is an ordinary row, so it counts in the striping; its zero amounts
        // leave the charge and credit cells blank.
        row(statement_.from, "", "Opening balance", 0, 0, statement_.opening_cents);
        for (const StatementLine& line : statement_.lines)
            row(line.date, line.reference, line.description, line.charge_cents, line.credit_cents,
                line.balance_cents);
        foot();
        // Marks the last page only; row has already put the footer on each page it left.
        footer();
    }

private:
    std::string money(std::int64_t cents) const {
        return formatMoney(amountFromCents(cents), currency_);
    }

    // Draws the logo, company details and rule, and returns the height for the customer block.
    // Without a logo, bottom is kHeight - 90, the rule stands at kHeight - 100 and the result is
    // kHeight - 150. A logo drawn 40 high gives kHeight - 95, kHeight - 105 and kHeight - 155.
    double header() {
        const double top = kHeight - 40;
        double bottom = top - 50;
        if (images_.logo) {
            const ImageSize logo =
                ImageSize::fitting(images_.logo->width, images_.logo->height,
                                   BrandingImages::kLogoBox.width, BrandingImages::kLogoBox.height);
            // The image is placed by its lower left corner, hence the height taken off top.
            canvas_.drawImage(*images_.logo, kLeft, top - logo.height, logo.width, logo.height);
            bottom = top - logo.height - 15;
        }
        canvas_.drawText(orDefault(settings_.company_name, "Corvanta Business"), kRight,
                         kHeight - 50, PdfFont::HelveticaBold, 11, kBrandBlue, TextAlign::Right);
        double y = kHeight - 68;
        const std::pair<const char*, const std::string*> contacts[] = {
            {"", &settings_.company_address},
            {"Phone: ", &settings_.company_phone},
            {"Email: ", &settings_.company_email}};
        // An empty detail is skipped before y moves, so the lines after it close up without a gap.
        for (const auto& [label, value] : contacts) {
            if (value->empty())
                continue;
            canvas_.drawText(label + *value, kRight, y, PdfFont::Helvetica, 8, kContactGrey,
                             TextAlign::Right);
            y -= 15;
        }
        canvas_.drawLine(kLeft, bottom - 10, kRight, bottom - 10, 2, kBrandBlue);
        return bottom - 60;
    }

    // Draws the customer on the left, and the title, period and date on the right, both hanging
    // from the same y. The y_ cursor is left alone; draw sets it afterwards.
    void customer(double y) {
        canvas_.drawText("Statement For:", kLeft, y, PdfFont::HelveticaBold, 10, kBrandBlue);
        canvas_.drawText(statement_.customer_name, kLeft, y - 22, PdfFont::HelveticaBold, 9,
                         kBlack);
        double line_y = y - 40;
        const std::pair<const char*, const std::string*> details[] = {
            {"", &statement_.customer_address},
            {"Phone: ", &statement_.customer_phone},
            {"Email: ", &statement_.customer_email}};
        for (const auto& [label, value] : details) {
            if (value->empty())
                continue;
            canvas_.drawText(label + *value, kLeft, line_y, PdfFont::Helvetica, 8, kDetailGrey);
            line_y -= 15;
        }
        canvas_.drawText("STATEMENT", kRight, y, PdfFont::HelveticaBold, 26, kBrandBlue,
                         TextAlign::Right);
        canvas_.drawText("Period: " + statement_.from + " to " + statement_.to, kRight, y - 25,
                         PdfFont::HelveticaBold, 8, kBlack, TextAlign::Right);
        canvas_.drawText("Date: " + isoDate(clock().now()), kRight, y - 40, PdfFont::HelveticaBold,
                         8, kBlack, TextAlign::Right);
    }

    // Draws the blue band at y_ and moves the cursor to the first row, so y_ must be set before
    // the call.
    void tableHeading() {
        canvas_.fillRect(kLeft, y_, kTableWidth, kBandHeight, kBrandBlue);
        const double baseline = y_ + 8;
        const auto heading = [&](const char* text, double x, TextAlign align) {
            canvas_.drawText(text, x, baseline, PdfFont::HelveticaBold, 9, kWhite, align);
        };
        heading("Date", kDateX, TextAlign::Left);
        heading("Reference", kReferenceX, TextAlign::Left);
        heading("Description", kDescriptionX, TextAlign::Left);
        heading("Charges", kChargeX, TextAlign::Right);
        heading("Credits", kCreditX, TextAlign::Right);
        heading("Balance", kBalanceX, TextAlign::Right);
        // Moves by a row's height, not the band's: y_ is a lower edge, so a 20-point row placed 20
        // below the band's lower edge touches it exactly.
        y_ -= kRowHeight;
        // Striping starts afresh under each heading, so the first row of every page has the even
        // fill.
        rows_ = 0;
    }

    void row(const std::string& date, const std::string& reference, const std::string& description,
             std::int64_t charge, std::int64_t credit, std::int64_t balance) {
        // Checked before drawing, so a new page is begun only when a row is there to go on it. The
        // footer has to come before addPage, while the full page is still the one being drawn on.
        if (y_ < kLowestRow) {
            footer();
            canvas_.addPage();
            y_ = kContinuationTop;
            tableHeading();
        }
        canvas_.fillRect(kLeft, y_, kTableWidth, kRowHeight,
                         rows_ % 2 == 0 ? kEvenRowFill : kWhite);
        canvas_.strokeRect(kLeft, y_, kTableWidth, kRowHeight, 0.5, kRowOutline);
        const double baseline = y_ + 7;
        const auto cell = [&](const std::string& text, double x, TextAlign align) {
            canvas_.drawText(text, x, baseline, PdfFont::Helvetica, 8, kBlack, align);
        };
        cell(date, kDateX, TextAlign::Left);
        cell(reference, kReferenceX, TextAlign::Left);
        cell(fitted(canvas_, description, kDescriptionWidth), kDescriptionX, TextAlign::Left);
        // A zero amount leaves its cell blank; the balance is printed even when it is zero.
        if (charge != 0)
            cell(money(charge), kChargeX, TextAlign::Right);
        if (credit != 0)
            cell(money(credit), kCreditX, TextAlign::Right);
        cell(money(balance), kBalanceX, TextAlign::Right);
        y_ -= kRowHeight;
        ++rows_;
    }

    // Draws the totals under the last row without a page check, relying on kLowestRow. A last row
    // at 110 leaves y_ at 90, so y is 80 and the lowest line stands at 56, above the footer at 25.
    void foot() {
        const double y = y_ - 10;
        canvas_.drawLine(kWidth - 300, y + 12, kRight, y + 12, 1.5, kBrandBlue);
        canvas_.drawText("Total owed: " + money(statement_.owed_cents), kRight, y - 6,
                         PdfFont::HelveticaBold, 12, kBrandBlue, TextAlign::Right);
        canvas_.drawText("Amount overdue: " + money(statement_.overdue_cents), kRight, y - 24,
                         PdfFont::HelveticaBold, 10,
                         statement_.overdue_cents > 0 ? kOverdueRed : kBlack, TextAlign::Right);
    }

    void footer() {
        canvas_.drawText("Generated by Corvanta Offline | Statement | " + timestamp_, kWidth / 2,
                         25, PdfFont::Helvetica, 6, kFooterGrey, TextAlign::Centre);
    }

    PdfCanvas& canvas_;
    const CustomerStatement& statement_;
    const PrintingSettings& settings_;
    const BrandingImages& images_;
    std::string currency_;
    std::string timestamp_;
    double y_ = 0;
    int rows_ = 0;
};

} // namespace

StatementPdf::StatementPdf(DatabaseManager& db)
    : db_(db) {}

std::filesystem::path StatementPdf::write(std::int64_t customerId, const std::string& from,
                                          const std::string& to,
                                          const std::filesystem::path& outputPath) {
    // Reading and drawing come before the temporary file is made, so an unknown customer or period
    // throws before anything touches the output folder.
    const CustomerStatement statement = db_.customerStatement(customerId, from, to);
    const PrintingSettings settings = db_.get_printing_settings();
    const BrandingImages images = BrandingImages::load(settings.logo_path, "", "");
    PdfCanvas canvas;
    draw(canvas, statement, settings, images);
    TemporaryFile file(outputPath);
    file.write(canvas.save());
    // Must follow the complete write: this is the step that puts the new file in place of the one
    // at outputPath.
    file.commit();
    return outputPath;
}

void StatementPdf::draw(PdfCanvas& canvas, const CustomerStatement& statement,
                        const PrintingSettings& settings, const BrandingImages& images) const {
    StatementLayout(canvas, statement, settings, images).draw();
}

} // namespace corvanta
