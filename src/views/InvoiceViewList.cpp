// The saved documents list: the lower section of the Invoices page.

#include "views/InvoiceView.h"

#include "common/CalendarDate.h"
#include "common/Clock.h"
#include "common/Formatting.h"
#include "common/Money.h"
#include "common/PathText.h"
#include "common/SystemServices.h"
#include "common/WorkFiles.h"
#include "einvoice/EInvoiceExport.h"
#include "kit/Button.h"
#include "kit/ColumnRow.h"
#include "kit/Label.h"
#include "kit/PaymentDialog.h"
#include "kit/Placement.h"
#include "kit/RowList.h"
#include "kit/StatusDialog.h"
#include "kit/TextTint.h"
#include "pdf/PDFGenerator.h"
#include "views/QtText.h"

#include <QFontMetrics>

#include <algorithm>
#include <stdexcept>

namespace corvanta {

namespace {

constexpr int frameRadius = 6;
constexpr int rowPad = 2; // above and below each row of the list
// The list shows the newest documents only; the debug listing shows them all.
constexpr int listedDocuments = 50;
// Debug rows in view at once; the listing scrolls through the rest, building only what shows.
constexpr int debugRowsInView = 6;
constexpr int debugRowHeight = 90;

// The cells of the header and of every row, side by side from the left. On a narrow window
// the customer cell gives way first, down to customerFloor; narrower still, the other text
// cells shrink alike, but the number, date and amount never below their widest text, so
// that none of them is cut: the customer name, the type and the status give way. The
// actions cell is always as wide as its buttons, so that each stays whole and in reach;
// the delete button is as wide as its icon and word, the invoice-only ones show their sign.
constexpr int cellMargin = 2;
constexpr int customerFloor = 80;
constexpr int statusButtonWidth = 64;
constexpr int pdfButtonWidth = 56;
constexpr int deleteButtonWidth = 70;
constexpr int signButtonWidth = 36;
constexpr int actionsGap = 2; // on either side of each button
constexpr int actionsHeight = 30;
constexpr int actionsWidth = statusButtonWidth + pdfButtonWidth + deleteButtonWidth +
                             2 * signButtonWidth + 5 * 2 * actionsGap;

enum class Cell { Type, Number, Date, Customer, Status, Amount, Actions };

struct Column {
    Cell cell;
    const char* title;
    int width;
};

constexpr Column listColumns[] = {{Cell::Type, "Type", 80},
                                  {Cell::Number, "Doc #", 120},
                                  {Cell::Date, "Date", 100},
                                  {Cell::Customer, "Customer", 150},
                                  {Cell::Status, "Status", 140},
                                  {Cell::Amount, "Amount", 110},
                                  {Cell::Actions, "Actions", actionsWidth}};

const QString& type_color(const Palette& colors, const std::string& type) {
    if (type == "Invoice")
        return colors["accent_blue"];
    if (type == "Receipt")
        return colors["accent_green"];
    if (type == "Quotation")
        return colors["accent_orange"];
    if (type == "Credit Note")
        return colors["accent_red"];
    return fixed_colors::GREY;
}

// The type column is 80 px, or as wide as "Delivery Note" where the font needs more, so
// that no type name is cut.
int columnWidth(const Column& column) {
    if (column.cell != Cell::Type)
        return column.width;
    return std::max(column.width,
                    QFontMetrics(arial_font(10, true)).horizontalAdvance("Delivery Note") + 2);
}

// The widths of the header's and every row's columns, in column order; measured once, as
// the fonts stay what they are while the program runs.
const std::vector<int>& columnWidths() {
    static const std::vector<int> widths = [] {
        std::vector<int> measured;
        for (const Column& c : listColumns)
            measured.push_back(columnWidth(c));
        return measured;
    }();
    return widths;
}

// The cells that may give way on a narrow window: the customer's, then the type's and the
// status's (the status button says it whole). A number, a date or an amount never does.
bool mayGiveWay(Cell cell) {
    return cell == Cell::Customer || cell == Cell::Type || cell == Cell::Status;
}

// One text cell of the header or of a row. Longer than its cell, a cell that may give way
// ends in an ellipsis and shows whole in the tooltip.
void addTextCell(ColumnRow* row, Cell cell, const QString& text, const QFont& font,
                 const QString& color) {
    auto* label = new Label(row, text, font, color);
    label->setElided(mayGiveWay(cell));
    row->addCell(label);
}

// "Unpaid · 12 days late" for an invoice past its due date with a balance, else the status.
QString statusText(const DocumentBalance& document) {
    if (document.days_late <= 0)
        return qs(document.status);
    return qs(document.status) + " · " + QString::number(document.days_late) +
           (document.days_late == 1 ? " day late" : " days late");
}

// The total; for an invoice paid in part, what it still owes beneath it.
QString amountText(const DocumentBalance& document, const std::string& currency) {
    QString total = qs(formatMoney(document.total_amount, currency));
    const bool partlyPaid = document.document_type == "Invoice" && document.balance_cents > 0 &&
                            document.balance_cents < storedCentsFrom(document.total_amount);
    if (!partlyPaid)
        return total;
    return total + "\n" + qs(formatMoney(amountFromCents(document.balance_cents), currency)) +
           " due";
}

// The texts of a document's cells, in column order up to the actions.
std::vector<QString> cellTexts(const DocumentBalance& document, const std::string& currency) {
    return {qs(document.document_type), qs(document.invoice_number),
            qs(document.date_created),  qs(document.customer_name),
            statusText(document),       amountText(document, currency)};
}

// Each column that may not give way is at least as wide as its title and the widest of its
// texts in the list.
void keepTextsWhole(ColumnRow* header, const std::vector<DocumentBalance>& documents,
                    const std::string& currency) {
    const QFontMetrics title(arial_font(12, true));
    const QFontMetrics type(arial_font(10, true));
    const QFontMetrics text(arial_font(10));
    std::vector<int> least;
    for (const Column& c : listColumns)
        least.push_back(title.horizontalAdvance(c.title));
    for (const DocumentBalance& document : documents) {
        const std::vector<QString> texts = cellTexts(document, currency);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QFontMetrics& metrics = Cell(i) == Cell::Type ? type : text;
            // a two-line amount is as wide as its wider line
            for (const QString& line : texts[i].split('\n'))
                least[i] = std::max(least[i], metrics.horizontalAdvance(line));
        }
    }
    for (const Column& c : listColumns)
        if (!mayGiveWay(c.cell) && c.cell != Cell::Actions)
            // A pixel or two beyond the advance: the ellipsis test works on unrounded widths.
            header->keepAtLeast(std::size_t(c.cell), least[std::size_t(c.cell)] + 2);
}

} // namespace

void InvoiceView::createListSection(QWidget* parent, QVBoxLayout* column) {
    auto* separator = new Frame(parent, colors["border_color"]);
    separator->setFixedHeight(2);
    place(column, separator, Pad::xy(0, 20));
    place(column,
          new Label(parent, "📋 Saved Documents", arial_font(20, true), colors["text-primary"]),
          Pad::xy(0, 10), Qt::AlignLeft);

    auto* buttons = new Frame(parent);
    QHBoxLayout* box = hstack(buttons);
    box->addStretch(1);
    addExportButtons(buttons, box);
    auto* debug = new Button(buttons, "🐛 Debug: Show All", fixed_colors::GREY);
    debug->setFixedWidth(150);
    connect(debug, &QAbstractButton::clicked, this, [this] { show_debug_invoices(); });
    place(box, debug, Pad::xy(10, 0));
    auto* refresh = new Button(buttons, "🔄 Refresh", colors["bg_tertiary"], colors["text-primary"]);
    refresh->setFixedWidth(100);
    connect(refresh, &QAbstractButton::clicked, this, [this] { load_saved_invoices(); });
    place(box, refresh, Pad::xy(10, 0));
    place(column, buttons, Pad::xy(0, 5));

    place(column, createSearchRow(parent), Pad::xy(0, 5));
    place(column, createListHeader(parent), Pad::xy(0, 5));
    invoice_list_frame_ = new Frame(parent);
    clip_to_width(invoice_list_frame_);
    invoice_list_frame_->column();
    place(column, invoice_list_frame_, Pad::xy(0, 10));
    clearList();
}

QWidget* InvoiceView::createListHeader(QWidget* parent) {
    list_header_ =
        new ColumnRow(parent, columnWidths(), cellMargin, colors["header_bg"], frameRadius);
    clip_to_width(list_header_);
    list_header_->setFixedHeight(40);
    list_header_->keepWidth(std::size_t(Cell::Actions));
    list_header_->giveWayFirst(std::size_t(Cell::Customer), customerFloor);
    for (const Column& c : listColumns)
        addTextCell(list_header_, c.cell, c.title, arial_font(12, true), colors["text-primary"]);
    // Every title but the actions' sorts the list.
    const auto titles = list_header_->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i + 1 < titles.size(); ++i) {
        titles[i]->setCursor(Qt::PointingHandCursor);
        titles[i]->setToolTip("Click to sort; again for the other way");
        titles[i]->installEventFilter(this);
    }
    return list_header_;
}

QVBoxLayout* InvoiceView::clearList() {
    // The rows live in one body that goes as a whole: one deferred delete instead of one
    // per row keeps a refill from waiting on the event queue.
    listedRows_.clear();
    destroy_children(invoice_list_frame_);
    list_body_ = new Frame(invoice_list_frame_);
    place(invoice_list_frame_->column(), list_body_);
    return list_body_->column();
}

void InvoiceView::load_saved_invoices() {
    // Forgotten until the list shows the search, so that the next key asks again after a
    // read that failed.
    asked_.reset();
    const DocumentSearch search = documentSearch();
    if (searching()) {
        loadFoundDocuments(clearList());
    } else {
        if (foundCount_)
            foundCount_->setText("");
        const std::vector<DocumentBalance> documents = db_.latestBalances(listedDocuments);
        if (documents.empty()) {
            QVBoxLayout* column = clearList();
            auto* note =
                new Label(list_body_, "No documents yet.", arial_font(12), colors["text_muted"]);
            place(column, note, Pad::xy(0, 20), Qt::AlignHCenter);
        } else {
            keepTextsWhole(list_header_, documents, currency_);
            showListedRows(documents);
        }
    }
    asked_ = search;
}

void InvoiceView::showListedRows(const std::vector<DocumentBalance>& documents) {
    // A body that shows something else (the note, the debug listing, found documents) goes.
    if (listedRows_.empty()) {
        // 2 px above and below every row, as margins and spacing of the body's one column
        // rather than a padded cell per row.
        QVBoxLayout* column = clearList();
        column->setContentsMargins(0, rowPad, 0, rowPad);
        column->setSpacing(2 * rowPad);
    }
    std::vector<ListedRow> kept;
    kept.reserve(documents.size());
    for (const DocumentBalance& document : documents) {
        const auto same =
            std::find_if(listedRows_.begin(), listedRows_.end(),
                         [&](const ListedRow& r) { return r.row && r.document == document; });
        if (same != listedRows_.end()) {
            kept.push_back(*same);
            same->row = nullptr;
        } else {
            kept.push_back({document, createListRow(document, list_body_)});
        }
    }
    for (const ListedRow& gone : listedRows_)
        if (gone.row) {
            // Deleted later: the row's own button may be what started this refill.
            gone.row->hide();
            gone.row->setParent(nullptr);
            gone.row->deleteLater();
        }
    // The rows are placed again in their new order.
    QVBoxLayout* column = list_body_->column();
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    for (const ListedRow& listed : kept) {
        column->addWidget(listed.row);
        // The body's children in the order the rows stand, as a body built afresh has them.
        listed.row->raise();
    }
    listedRows_ = std::move(kept);
    orderListTabs();
}

void InvoiceView::orderListTabs() {
    // A row built later than the rows below it would otherwise come last in the Tab order.
    QWidget* previous = list_header_->previousInFocusChain();
    while (previous != this && (!(previous->focusPolicy() & Qt::TabFocus) ||
                                invoice_list_frame_->isAncestorOf(previous)))
        previous = previous->previousInFocusChain();
    for (const ListedRow& listed : listedRows_)
        for (QWidget* button : listed.row->findChildren<Button*>()) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
}

QWidget* InvoiceView::createListRow(const DocumentBalance& document, QWidget* parent) {
    auto* row =
        new ColumnRow(parent, columnWidths(), cellMargin, colors["bg_tertiary"], frameRadius);
    row->setFixedHeight(45);
    row->followColumnsOf(list_header_);
    const std::vector<QString> texts = cellTexts(document, currency_);
    for (const Column& c : listColumns) {
        if (c.cell == Cell::Actions)
            break;
        const QString& shown = texts[int(c.cell)];
        // The type and status colours are fill colours: as text they take a tint that
        // reads on the row.
        const QString& behind = colors["bg_tertiary"];
        if (c.cell == Cell::Type)
            addTextCell(row, c.cell, shown, arial_font(10, true),
                        text_tint(type_color(colors, document.document_type), behind,
                                  arial_font(10, true)));
        else if (c.cell == Cell::Status)
            addTextCell(row, c.cell, shown, arial_font(10),
                        text_tint(document.days_late > 0 ? colors["accent_red"]
                                                         : status_color(colors, document.status),
                                  behind));
        else
            addTextCell(row, c.cell, shown, arial_font(c.cell == Cell::Amount ? 9 : 10),
                        colors["text-primary"]);
    }
    row->addCell(createListActions(row, document));
    return row;
}

QWidget* InvoiceView::createListActions(QWidget* row, const DocumentBalance& document) {
    const std::int64_t id = document.id;
    const std::string& status = document.status;
    // Buttons of fixed sizes at fixed places: placed by hand, without a layout to work them
    // out again on every row.
    auto* actions = new Frame(row);
    actions->setFixedSize(actionsWidth, actionsHeight);
    int x = 0;
    const auto add = [&](const QString& label, const QString& fill, const QString& color, int width,
                         auto action) {
        auto* button = new Button(actions, label, fill, color);
        button->setGeometry(x + actionsGap, 0, width, actionsHeight);
        button->setFixedSize(width, actionsHeight);
        connect(button, &QAbstractButton::clicked, this, action);
        x += width + 2 * actionsGap;
        return button;
    };
    add(qs(status), status_color(colors, status), fixed_colors::BUTTON_TEXT, statusButtonWidth,
        [this, id] { change_status(id); });
    add("📄 PDF", colors["bg_tertiary"], colors["text-primary"], pdfButtonWidth,
        [this, id] { download_specific_pdf(id); });
    add("🗑️ Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT, deleteButtonWidth,
        [this, id] { delete_invoice(id); });
    // An invoice's own actions show their sign alone, so that the row keeps its texts whole
    // at the smallest window; tooltip, accessible name and dialog carry the full name. Other
    // rows leave the places empty, so that every row's buttons stand where the row above has
    // them.
    const auto addSign = [&](bool shown, const QString& sign, const QString& name,
                             const QString& fill, const QString& color, auto action) {
        if (!shown) {
            x += signButtonWidth + 2 * actionsGap;
            return;
        }
        Button* button = add(sign, fill, color, signButtonWidth, action);
        button->setToolTip(name);
        button->setAccessibleName(name);
    };
    addSign(document.balance_cents > 0, "💳", "💳 Pay", colors["accent_green"],
            fixed_colors::BUTTON_TEXT, [this, id] { recordPayment(id); });
    addSign(document.document_type == "Invoice", "🧾", "🧾 E-Invoice (XML)",
            colors["bg_tertiary"], colors["text-primary"], [this, id] { export_einvoice(id); });
    return actions;
}

void InvoiceView::change_status(std::int64_t document_id) {
    const std::optional<DocumentHeading> heading = db_.get_document_heading(document_id);
    if (!heading) {
        systemServices().showError("Error", "Document not found");
        load_saved_invoices();
        return;
    }
    const std::optional<std::string> status = StatusDialog::ask(
        this, StatusDialog::Document{qs(heading->invoice_number), qs(heading->status)});
    if (!status)
        return;
    try {
        if (!confirmStatusChange(document_id, *status))
            return;
        db_.update_invoice_status(document_id, *status);
        systemServices().showInfo("Success", "Invoice status updated to " + *status + "!");
        load_saved_invoices();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to update status:\n") + e.what());
    }
}

// An invoice's PDF carries its e-invoice (Factur-X) when the setting is on and the e-invoice
// can be made; otherwise the PDF is made without it, and the user is told what is missing.
InvoiceView::FacturX InvoiceView::facturXFor(std::int64_t document_id,
                                             const std::string& document_type) {
    if (document_type != "Invoice" || !db_.attaches_einvoice_to_pdfs())
        return {};
    const einvoice::EInvoiceResult made = einvoice::facturXInvoice(db_, document_id);
    if (made.ok())
        return {made.xml, {}};
    return {std::nullopt, "The PDF carries no e-invoice data:\n" + made.message()};
}

bool InvoiceView::confirmStatusChange(std::int64_t documentId, const std::string& status) {
    const StatusChange change = db_.previewStatusChange(documentId, status);
    if (change.records_cents > 0)
        return systemServices().askYesNo(
            "Confirm", "Record a payment of " +
                           formatMoney(amountFromCents(change.records_cents), currency_) +
                           " dated today for the remaining balance?");
    if (change.removes_count > 0)
        return systemServices().askYesNo(
            "Confirm", "This removes the " + std::to_string(change.removes_count) +
                           (change.removes_count == 1 ? " payment" : " payments") +
                           " recorded for this invoice (" +
                           formatMoney(amountFromCents(change.removes_cents), currency_) +
                           "). Continue?");
    return true;
}

void InvoiceView::recordPayment(std::int64_t documentId) {
    try {
        const std::optional<DocumentHeading> heading = db_.get_document_heading(documentId);
        if (!heading)
            throw std::runtime_error("Document not found");
        const std::int64_t balance = db_.invoiceBalance(documentId).balance_cents;
        QStringList methods;
        for (const char* method : paymentMethods)
            methods << method;
        const LocalDateTime now = clock().now();
        const PaymentDialog::Values start{formatTwoDecimals(amountFromCents(balance)),
                                          CalendarDate::of(now.year, now.month, now.day).text(),
                                          paymentMethods[0], ""};
        const QString title = qs(heading->invoice_number + " · Balance " +
                                 formatMoney(amountFromCents(balance), currency_));
        std::int64_t recorded = 0;
        const bool done = PaymentDialog::ask(
            this, title, start, methods,
            [&](const PaymentDialog::Values& v) -> std::optional<std::string> {
                const std::optional<double> amount = parseTypedNumber(v.amount);
                if (!amount)
                    return "Amount must be a number (e.g., 600.00)";
                try {
                    recorded =
                        db_.recordPayment(documentId, {*amount, v.date, v.method, v.reference})
                            .amount_cents;
                    return std::nullopt;
                } catch (const std::exception& e) {
                    return e.what();
                }
            });
        if (!done)
            return;
        const std::int64_t left = db_.invoiceBalance(documentId).balance_cents;
        systemServices().showInfo(
            "Success", "Payment of " + formatMoney(amountFromCents(recorded), currency_) +
                           " recorded. Balance: " + formatMoney(amountFromCents(left), currency_));
        load_saved_invoices();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to record payment:\n") + e.what());
    }
}

void InvoiceView::download_specific_pdf(std::int64_t document_id) {
    const std::optional<DocumentHeading> heading = db_.get_document_heading(document_id);
    if (!heading) {
        systemServices().showError("Error", "Document not found");
        return;
    }
    const std::optional<std::filesystem::path> path = systemServices().askSaveFileName(
        {"Save Document PDF", {{"PDF Files", "*.pdf"}}, ".pdf", heading->invoice_number + ".pdf"});
    if (!path || path->empty())
        return;
    try {
        PDFGenerator generator(db_);
        const FacturX facturX = facturXFor(document_id, heading->document_type);
        const DocumentPdfResult result =
            generator.write_document_pdf(document_id, *path, facturX.xml);
        std::string saved = heading->document_type + " saved to:\n" + utf8Text(*path);
        // Characters no font holds print as boxes; the user should know before sending it.
        if (!result.message().empty())
            saved += "\n\n" + result.message();
        if (!facturX.why_not.empty())
            saved += "\n\n" + facturX.why_not;
        systemServices().showInfo("Success", saved);
        // The file is whole by now: only showing it failed, so that is what the user hears.
        if (!systemServices().openWithDefaultApplication(*path))
            systemServices().showWarning(
                "Warning", "The PDF was saved, but no application opened it:\n" + utf8Text(*path));
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to generate PDF:\n") + e.what());
        removeStaleWorkFiles(path->parent_path()); // what a PDF written when killed left there
    }
}

void InvoiceView::download_pdf() {
    // The newest listed document: right after a save, the one just saved.
    const std::vector<ListedDocument> newest = db_.get_latest_documents(1);
    if (newest.empty()) {
        systemServices().showWarning("Warning", "No documents found. Create one first.");
        return;
    }
    download_specific_pdf(newest.front().id);
}

void InvoiceView::delete_invoice(std::int64_t document_id) {
    if (offerCreditInstead(document_id))
        return;
    if (!systemServices().askYesNo(
            "Confirm Delete",
            "Are you sure you want to delete this document?\n\nThis cannot be undone!"))
        return;
    try {
        db_.delete_invoice(document_id);
        systemServices().showInfo("Success", "Document deleted successfully!");
        load_saved_invoices();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to delete document:\n") + e.what());
    }
}

void InvoiceView::show_debug_invoices() {
    asked_.reset(); // the list shows no search now: the next key shows one again
    QVBoxLayout* column = clearList();
    auto table = std::make_shared<const RawTable>(db_.debug_get_all_invoices_raw());
    if (table->rows.empty()) {
        place(column, new Label(list_body_, "No invoices in database.", arial_font(12)),
              Pad::xy(0, 20), Qt::AlignHCenter);
        return;
    }
    place(column,
          new Label(list_body_, "🐛 DEBUG MODE - All Invoices from Database", arial_font(12, true),
                    fixed_colors::DEBUG_RED),
          Pad::xy(0, 10), Qt::AlignHCenter);

    // Every stored document may be many thousands: only the rows in view are built, each
    // with its own count of line items_.
    auto* rows = new RowList(list_body_, debugRowHeight, Pad::xy(0, 2));
    const int count = int(table->rows.size());
    rows->setFixedHeight(std::min(count, debugRowsInView) * (debugRowHeight + 4));
    rows->setRowFactory([this, table](int index, QWidget* parent) {
        return createDebugRow(*table, std::size_t(index), parent);
    });
    rows->setRowCount(count);
    place(column, rows);

    auto* back = new Button(list_body_, "← Back to Normal View");
    back->setFixedWidth(150);
    connect(back, &QAbstractButton::clicked, this, [this] { load_saved_invoices(); });
    place(column, back, Pad::xy(0, 10), Qt::AlignHCenter);
}

QWidget* InvoiceView::createDebugRow(const RawTable& table, std::size_t index, QWidget* parent) {
    const Row& document = table.rows.at(index);
    const auto value = [&](const char* column) -> const Value& {
        return document.at(table.column(column));
    };
    const std::int64_t id = toInt(value("id"));
    const Value& customer = value("customer_id");
    auto* row = new Frame(parent, fixed_colors::DEBUG_YELLOW, frameRadius);
    QVBoxLayout* lines = vstack(row);
    lines->setAlignment(Qt::AlignVCenter);
    // The yellow stays light in both themes, so its texts stay dark.
    const QString& ink = LIGHT_COLORS["text-primary"];
    const QString line = QString("ID: %1 | %2 | Customer ID: %3 | Status: %4 | Total: %5")
                             .arg(id)
                             .arg(qs(toText(value("invoice_number"))),
                                  isNull(customer) ? QString("none") : qs(toText(customer)),
                                  qs(toText(value("status"))),
                                  qs(formatMoney(toReal(value("total_amount")), currency_)));
    place(lines, new Label(row, line, arial_font(10), ink), Pad::xy(10, 5), Qt::AlignHCenter);
    const std::size_t items_ = db_.debug_get_invoice_items(id).size();
    if (items_ > 0)
        place(lines, new Label(row, QString("Items: %1").arg(items_), arial_font(9), "gray"),
              Pad::xy(10, 0), Qt::AlignHCenter);
    auto* remove = new Button(row, "🗑️ Force Delete", fixed_colors::DEBUG_RED);
    remove->setFixedSize(100, 30);
    connect(remove, &QAbstractButton::clicked, this, [this, id] { force_delete_invoice(id); });
    place(lines, remove, Pad::xy(0, 5), Qt::AlignHCenter);
    return row;
}

void InvoiceView::force_delete_invoice(std::int64_t document_id) {
    const std::string id = std::to_string(document_id);
    if (!systemServices().askYesNo("Confirm Force Delete",
                                   "Force delete invoice ID " + id + "?\n\nThis cannot be undone!"))
        return;
    try {
        db_.delete_invoice(document_id);
        systemServices().showInfo("Success", "Invoice " + id + " deleted!");
        show_debug_invoices();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to delete:\n") + e.what());
    }
}

} // namespace corvanta
