/*
 * Shows three sales figures, the latest invoices and a row of shortcut buttons. The widgets are
 * built once with placeholder figures; refresh_data then reads the store and fills them, and can
 * run again on the same widgets. The header strip and the invoice rows take their widths from one
 * column list, and each row follows the header's layout. A failed read is written to standard
 * output and leaves the page standing.
 */
#include "views/DashboardView.h"

#include "common/Formatting.h"
#include "common/SystemServices.h"
#include "database/DatabaseManager.h"
#include "kit/Button.h"
#include "kit/ColumnRow.h"
#include "kit/HeaderStrip.h"
#include "kit/Label.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextTint.h"
#include "views/QtText.h"
#include "views/SummaryCard.h"

#include <iostream>

namespace corvanta {

namespace {

// The header strip and every row share these widths, so that the cells line up; narrower
// than they need, both shrink them alike.
const std::vector<HeaderStrip::Column> columns = {
    {"Invoice ID", 150}, {"Date", 100}, {"Customer", 170}, {"Status", 100}, {"Amount", 130}};

// Rows take bare widths while the header takes whole columns; deriving one from the other keeps a
// single list to edit.
std::vector<int> columnWidths() {
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const HeaderStrip::Column& c : columns)
        widths.push_back(c.width);
    return widths;
}

// Given to both the header strip and the rows; different values would shift the cells against
// their headings.
constexpr int cellPad = 10;

struct Shortcut {
    const char* text;
    const char* page;
};

// The first text is the button's caption, the second the sidebar entry that its message names.
constexpr Shortcut shortcuts[] = {
    {"New Invoice", "Invoices"}, {"New Customer", "Customers"}, {"New Product", "Products"}};

// A cell too narrow for its text ends in "…", with the whole text in its tooltip.
void addCell(ColumnRow* row, const QString& text, const QFont& font, const QString& color) {
    auto* cell = new Label(row, text, font, color);
    cell->setElided(true);
    row->addCell(cell);
}

} // namespace

// The order matters: refresh_data uses db_ and writes into labels and a list that create_widgets
// makes.
DashboardView::DashboardView(QWidget* master)
    : Page(master)
    , db_(std::make_unique<DatabaseManager>()) {
    create_widgets();
    refresh_data();
}

// Destroying the unique_ptr needs the complete DatabaseManager type, which is included here.
DashboardView::~DashboardView() = default;

// The header strip is created before any row, because rows are tied to header_ when they are
// built. The list alone has a stretch factor, so it takes the spare height of the page.
void DashboardView::create_widgets() {
    QVBoxLayout* column = vstack(this);
    place(column, new Label(this, "📊 Dashboard", arial_font(24, true), colors["text-primary"]),
          Pad::xy(20, 20), Qt::AlignLeft);
    place(column, createCardRow(), Pad::xy(20, 10));
    place(column, new Label(this, "Recent Invoices", arial_font(16, true), colors["text-primary"]),
          {20, 20, 20, 10}, Qt::AlignLeft);
    place(column, createHeaderStrip(), Pad::xy(20, 5));
    recentList_ = new ScrollableFrame(this, colors["bg_secondary"]);
    recentList_->setMinimumHeight(150);
    place(column, recentList_, Pad::xy(20, 5), {}, 1);
    place(column, createButtonRow(), Pad::xy(0, 20), Qt::AlignHCenter);
}

QWidget* DashboardView::createCardRow() {
    auto* row = new Frame(this);
    QHBoxLayout* cards = hstack(row);
    const auto addCard = [&](const char* title, const QString& value, const char* color) {
        Frame* card = _create_card(row, title, value, colors[color]);
        place(cards, card, Pad::xy(5, 0), {}, 1);
        // The card is searched for a Label with the object name "value", and refresh_data later
        // writes through the pointer. If the card's label lost that name, this would give null and
        // the refresh would dereference it.
        return card->findChild<Label*>("value");
    };
    // until the figures are read, in the symbol used where none is stored
    const QString zero = qs(formatMoney(0, DEFAULT_CURRENCY_SYMBOL));
    todaySales_ = addCard("Today's Sales", zero, "accent_blue");
    pendingInvoices_ = addCard("Pending Invoices", "0", "accent_orange");
    totalRevenue_ = addCard("Total Revenue", zero, "accent_green");
    return row;
}

Frame* DashboardView::_create_card(QWidget* parent, const QString& title, const QString& value,
                                   const QString& color) {
    return create_summary_card(parent, colors, title, value, color);
}

QWidget* DashboardView::createHeaderStrip() {
    header_ = new HeaderStrip(this, colors, columns, cellPad);
    return header_;
}

QWidget* DashboardView::createButtonRow() {
    auto* row = new Frame(this);
    QHBoxLayout* buttons = hstack(row);
    for (const Shortcut& s : shortcuts) {
        auto* button = new Button(row, s.text, colors["accent_blue"], fixed_colors::BUTTON_TEXT);
        button->setFixedWidth(150);
        // A copy that the lambda captures by value, as the click comes long after this loop has
        // ended.
        const std::string page = s.page;
        connect(button, &QAbstractButton::clicked, this, [this, page] { _navigate(page); });
        place(buttons, button, Pad::xy(10, 0));
    }
    return row;
}

// The summary and the currency are read before any widget changes, and the cards are written last.
// An error on the first run therefore leaves the zeros from createCardRow standing, and a later
// one leaves the previous figures. The exception does not leave this method, so the constructor
// completes even when the store cannot be read here.
void DashboardView::refresh_data() {
    try {
        const SalesSummary summary = db_->get_sales_summary();
        const std::string currency = db_->get_currency_symbol();
        // The list goes first: should it fail, the cards keep what they showed too.
        _load_recent_invoices(currency);
        todaySales_->setText(qs(formatMoney(summary.today_sales, currency)));
        pendingInvoices_->setText(QString::number(summary.pending_invoices));
        totalRevenue_->setText(qs(formatMoney(summary.total_revenue, currency)));
    } catch (const std::exception& e) {
        std::cout << "Dashboard Error: " << e.what() << '\n';
    }
}

void DashboardView::_load_recent_invoices(const std::string& currency) {
    // Read before clearing, so that a failing read leaves the old rows in place.
    const std::vector<RecentDocument> documents = db_->get_recent_invoices(5);
    // Removes the old rows or the "No invoices yet." note, so that repeated refreshes do not pile
    // up.
    recentList_->clear();
    if (documents.empty()) {
        auto* note = new Label(recentList_->body(), "No invoices yet.", arial_font(10),
                               colors["text_muted"]);
        place(recentList_->bodyLayout(), note, Pad::xy(0, 20), Qt::AlignHCenter);
        return;
    }
    for (const RecentDocument& document : documents)
        place(recentList_->bodyLayout(), createRecentRow(document, currency), Pad::xy(0, 2));
}

// Builds one row inside the list's body. Following header_ makes the cells shrink together with
// the headings when the page is narrow.
QWidget* DashboardView::createRecentRow(const RecentDocument& document,
                                        const std::string& currency) {
    auto* row = new ColumnRow(recentList_->body(), columnWidths(), cellPad, colors["bg_tertiary"],
                              PANEL_RADIUS);
    row->setFixedHeight(40);
    row->followColumnsOf(header_);
    const QFont font = arial_font(10);
    const QString& text = colors["text-primary"];
    const std::string& status = document.status;
    // Must stand in the order of columns, as each text goes into the cell of the same position.
    const QString texts[] = {qs(document.invoice_number), qs(document.date_created),
                             qs(document.customer_name), qs(status),
                             qs(formatMoney(document.total_amount, currency))};
    // The 5 matches both the texts and the columns, and index 3 is the status. That cell alone
    // gets a colour chosen by its status and tinted for the row's background; a new column before
    // it would have to move the index too.
    for (int i = 0; i < 5; ++i)
        addCell(row, texts[i], font,
                i == 3 ? text_tint(status_color(colors, status), colors["bg_tertiary"]) : text);
    return row;
}

// Does not switch pages itself; it tells the user which sidebar entry to click.
void DashboardView::_navigate(const std::string& page) {
    systemServices().showInfo("Navigation", "Please click '" + page + "' in the sidebar.");
}

} // namespace corvanta
