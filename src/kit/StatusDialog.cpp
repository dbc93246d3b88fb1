/*
 * Builds a modal column of heading, optional document line, three radio buttons and two push
 * buttons. The radio buttons share one text variable, which Update copies into the result before
 * closing; every other way out leaves the result empty. ask() wraps construction, the modal loop
 * and the return of the result in one call.
 */
#include "kit/StatusDialog.h"

#include "kit/Appearance.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Placement.h"

#include <QKeyEvent>

namespace corvanta {

namespace {
// `label` is the UTF-8 text shown, `value` the status stored and returned, `color` a key into the
// palette.
struct Choice {
    const char* label;
    const char* value;
    const char* color;
};
constexpr int dialogWidth = 350;
constexpr int dialogHeight = 250;
// Room for the line that names the document.
constexpr int heightWithDocument = 285;

constexpr Choice choices[] = {
    {"✅ Paid", "Paid", "accent_green"},
    {"⏳ Partial", "Partial", "accent_orange"},
    {"❌ Unpaid", "Unpaid", "accent_red"},
};
} // namespace

StatusDialog::StatusDialog(QWidget* parent, const std::optional<Document>& document)
    : QDialog(parent)
    , colors(get_current_colors())
    , choice_(new TextVariable("Unpaid", this)) {
    setWindowTitle("Change Payment Status");
    setModal(true);
    setFixedSize(dialogWidth, document ? heightWithDocument : dialogHeight);
    fill_window_background(this, colors["bg_secondary"]);

    QVBoxLayout* column = vstack(this);
    column->setAlignment(Qt::AlignTop);
    auto* heading =
        new Label(this, "Select Payment Status", arial_font(16, true), colors["text-primary"]);
    // A status that matches no choice is still shown as given, but the selection then stays at
    // "Unpaid".
    if (document) {
        place(column, heading, {0, 20, 0, 5}, Qt::AlignHCenter);
        documentLabel_ = new Label(this, document->number + " · " + document->status,
                                   arial_font(12), colors["text-primary"]);
        place(column, documentLabel_, {0, 0, 0, 10}, Qt::AlignHCenter);
        // The current status is where the choice starts, so Update at once changes nothing.
        for (const Choice& c : choices)
            if (document->status == c.value)
                choice_->set(c.value);
    } else {
        place(column, heading, Pad::xy(0, 20), Qt::AlignHCenter);
    }
    for (const Choice& c : choices) {
        auto* radio =
            new RadioButton(this, QString::fromUtf8(c.label), choice_, c.value, colors[c.color]);
        radio->setTextColor(colors["text-primary"]);
        place(column, radio, Pad::xy(0, 5), Qt::AlignHCenter);
        radios_.push_back(radio);
    }
    createButtons(column);
}

void StatusDialog::createButtons(QVBoxLayout* column) {
    auto* row = new Frame(this);
    QHBoxLayout* buttons = hstack(row);
    update_ = new Button(row, "Update", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    update_->setFixedWidth(100);
    cancel_ = new Button(row, "Cancel", Button::TRANSPARENT, colors["text_muted"]);
    cancel_->setFixedWidth(100);
    place(buttons, update_, Pad::xy(10, 0));
    place(buttons, cancel_, Pad::xy(10, 0));
    place(column, row, Pad::xy(0, 20), Qt::AlignHCenter);

    // The result is stored before accept() ends the modal loop, so wait() finds it there.
    connect(update_, &QAbstractButton::clicked, this, [this] {
        result_ = choice_->get().toStdString();
        accept();
    });
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
}

void StatusDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QSize screen = screen_size();
    // With a screen size of 1920 by 1080, a 350 by 250 dialog moves to (785, 415).
    move((screen.width() - this->width()) / 2, (screen.height() - this->height()) / 2);
}

void StatusDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog only presses push buttons on Enter; the kit's buttons are not.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() keeps Enter on the same path as the mouse, so the result is stored
        // in one place.
        update_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

const std::optional<std::string>& StatusDialog::wait() {
    // Must come before exec(), which does not return until the dialog is closed.
    respond_when_open(*this);
    exec();
    return result_;
}

std::optional<std::string> StatusDialog::ask(QWidget* parent,
                                             const std::optional<Document>& document) {
    StatusDialog dialog(parent, document);
    // wait() returns a reference into the local dialog; the return type makes a copy of it before
    // the dialog is destroyed.
    return dialog.wait();
}

} // namespace corvanta
