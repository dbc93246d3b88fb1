/*
 * Builds a modal form, hands its texts to the caller's command and closes once the command accepts
 * them. The constructor lays out the column from top to bottom and connects Record and Enter to
 * submit(). submit() either shows the reason for a refusal or accepts, which ends the exec() in
 * wait() and makes it return true. No text is checked here, so judging the values is the command's
 * work.
 */
#include "kit/PaymentDialog.h"

#include "kit/Appearance.h"
#include "kit/Placement.h"

#include <utility>

namespace corvanta {

PaymentDialog::PaymentDialog(QWidget* parent, const QString& heading, const Values& start,
                             const QStringList& methods, Record record)
    : QDialog(parent)
    , colors_(get_current_colors())
    , command_(std::move(record)) {
    setWindowTitle("Record Payment");
    setModal(true);
    resize(400, 470);
    fill_window_background(this, colors_["bg_secondary"]);

    column_ = vstack(this);
    column_->setAlignment(Qt::AlignTop);
    auto* title = new Label(this, heading, arial_font(12, true), colors_["text-primary"]);
    place(column_, title, {20, 15, 20, 5}, Qt::AlignLeft);

    // addEntry() appends to column_, so column_ must be set by now and the order of the calls is
    // the order on screen.
    amount_ = addEntry("Amount", start.amount);
    date_ = addEntry("Date (YYYY-MM-DD)", start.date);

    place(column_, new Label(this, "Method", arial_font(10), colors_["text-primary"]),
          {20, 10, 20, 0}, Qt::AlignLeft);
    methodChoice_ = new TextVariable(QString::fromStdString(start.method), this);
    method_ = new OptionMenu(this, methods, methodChoice_);
    method_->setColors(colors_["accent_blue"], fixed_colors::BUTTON_TEXT);
    method_->setButtonHoverColor(fixed_colors::MENU_HOVER);
    method_->setFixedWidth(350);
    place(column_, method_, {20, 5, 20, 5}, Qt::AlignHCenter);

    reference_ = addEntry("Reference (optional)", start.reference);

    refusal_ = new Label(this, "", arial_font(10), colors_["accent_red"]);
    refusal_->setObjectName("payment_refusal");
    refusal_->setWordWrap(true);
    refusal_->setFixedWidth(350);
    place(column_, refusal_, {20, 5, 20, 0}, Qt::AlignHCenter);

    record_ = new Button(this, "Record", colors_["accent_green"], fixed_colors::BUTTON_TEXT);
    place(column_, record_, Pad::xy(0, 15), Qt::AlignHCenter);
    cancel_ = new Button(this, "Cancel", Button::TRANSPARENT, colors_["text_muted"]);
    place(column_, cancel_, Pad::xy(0, 5), Qt::AlignHCenter);
    connect(record_, &QAbstractButton::clicked, this, &PaymentDialog::submit);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    amount_->setFocus();
    // With the whole amount selected, the first key typed replaces it, while Enter records the
    // proposed amount as it stands.
    amount_->selectAll();
}

Entry* PaymentDialog::addEntry(const QString& label, const std::string& text) {
    place(column_, new Label(this, label, arial_font(10), colors_["text-primary"]), {20, 10, 20, 0},
          Qt::AlignLeft);
    auto* entry = new Entry(this);
    entry->setFixedWidth(350);
    entry->setColors(colors_["input_bg"], colors_["text-primary"]);
    entry->set(text);
    place(column_, entry, {20, 5, 20, 5}, Qt::AlignHCenter);
    // Enter in any entry records, as the Record button does; Escape cancels (QDialog).
    connect(entry, &QLineEdit::returnPressed, this, &PaymentDialog::submit);
    return entry;
}

void PaymentDialog::submit() {
    const Values values{amount_->get(), date_->get(), methodChoice_->get().toStdString(),
                        reference_->get()};
    // Any value in the optional counts as a refusal, even an empty text. The entries keep what was
    // typed, and the next attempt calls the command again, so it must bear more than one call.
    if (const std::optional<std::string> refused = command_(values)) {
        refusal_->setText(QString::fromStdString(*refused));
        return;
    }
    accept();
}

bool PaymentDialog::wait() {
    // Must come before exec(), which blocks until the dialog is closed.
    respond_when_open(*this);
    return exec() == QDialog::Accepted;
}

bool PaymentDialog::ask(QWidget* parent, const QString& heading, const Values& start,
                        const QStringList& methods, Record record) {
    // The dialog lives on the stack and wait() returns only after it has closed, so a command that
    // captures the caller's locals by reference finds them alive at every call. Cancel and Escape
    // end in reject() and give false.
    PaymentDialog dialog(parent, heading, start, methods, std::move(record));
    return dialog.wait();
}

} // namespace corvanta
