/*
 * Shows a list of invoices in a modal window, one row each with its number, customer, due date,
 * lateness and balance. showInvoices is the way through: it builds the dialog on the stack, which
 * creates all the rows at once, and wait then blocks until the user closes it. The rows are a
 * snapshot of the vector passed in and are not refreshed while the window is open.
 */
#include "views/AgedInvoicesDialog.h"

#include "common/Formatting.h"
#include "common/Money.h"
#include "kit/Appearance.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "views/QtText.h"

namespace corvanta {

namespace {

// Column widths in pixels, in the order of the texts in createRow; that loop indexes both arrays
// together, so they must have the same number of entries.
constexpr int cellWidths[] = {120, 160, 90, 100, 110};

// Zero counts as not yet due, so an invoice is late from 1 ("1 day late") upwards.
QString lateness(const DocumentBalance& invoice) {
    if (invoice.days_late <= 0)
        return "Not yet due";
    return QString::number(invoice.days_late) +
           (invoice.days_late == 1 ? " day late" : " days late");
}

} // namespace

AgedInvoicesDialog::AgedInvoicesDialog(QWidget* parent, const QString& title,
                                       const std::vector<DocumentBalance>& invoices,
                                       const std::string& currency)
    : QDialog(parent)
    , colors_(get_current_colors()) {
    setWindowTitle(title);
    setModal(true);
    resize(660, 480);
    fill_window_background(this, colors_["bg_secondary"]);

    QVBoxLayout* column = vstack(this);
    place(column, new Label(this, title, arial_font(14, true), colors_["text-primary"]),
          Pad::xy(20, 15), Qt::AlignLeft);
    list_ = new ScrollableFrame(this, colors_["bg_secondary"]);
    place(column, list_, Pad::xy(20, 5), {}, 1);
    // An empty list gets this message instead of rows, and the loop below then does nothing.
    if (invoices.empty())
        place(list_->bodyLayout(),
              new Label(list_->body(), "No invoices.", arial_font(11), colors_["text_muted"]),
              Pad::xy(0, 20), Qt::AlignHCenter);
    for (const DocumentBalance& invoice : invoices) {
        QWidget* row = createRow(list_->body(), invoice, currency);
        place(list_->bodyLayout(), row, Pad::xy(0, 2));
        rows_.push_back(row);
    }
    close_ = new Button(this, "Close", colors_["accent_blue"], fixed_colors::BUTTON_TEXT);
    // Accepting the dialog ends the exec call in wait, which lets showInvoices return.
    connect(close_, &QAbstractButton::clicked, this, &QDialog::accept);
    place(column, close_, Pad::xy(0, 15), Qt::AlignHCenter);
}

QWidget* AgedInvoicesDialog::createRow(QWidget* parent, const DocumentBalance& invoice,
                                       const std::string& currency) {
    auto* row = new Frame(parent, colors_["bg_tertiary"], PANEL_RADIUS);
    row->setFixedHeight(36);
    QHBoxLayout* cells = hstack(row);
    const QString texts[] = {qs(invoice.invoice_number), qs(invoice.customer_name),
                             qs(invoice.due_date), lateness(invoice),
                             qs(formatMoney(amountFromCents(invoice.balance_cents), currency))};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // Index 3 is the lateness text; it turns red under the same condition by which lateness
        // reports days.
        const bool late = i == 3 && invoice.days_late > 0;
        auto* label = new Label(row, texts[i], arial_font(10),
                                late ? colors_["accent_red"] : colors_["text-primary"]);
        // Each row has a layout of its own, so only these fixed widths keep the columns aligned
        // from row to row; longer text is elided.
        label->setFixedWidth(cellWidths[i]);
        label->setElided(true);
        place(cells, label, Pad::xy(5, 0), Qt::AlignVCenter);
    }
    // Takes up the spare width on the right, so that the cells stay packed to the left.
    cells->addStretch(1);
    return row;
}

void AgedInvoicesDialog::wait() {
    // Has to come before exec, which does not return until the dialog is closed.
    respond_when_open(*this);
    exec();
}

void AgedInvoicesDialog::showInvoices(QWidget* parent, const QString& title,
                                      const std::vector<DocumentBalance>& invoices,
                                      const std::string& currency) {
    AgedInvoicesDialog dialog(parent, title, invoices, currency);
    dialog.wait();
}

} // namespace corvanta
