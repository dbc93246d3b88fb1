/*
 * Builds one label and entry per field, runs the dialog modally and hands back the typed texts.
 * The constructor fills entries_ in field order, and save() reads them in that order, so position
 * i of the result belongs to fields[i]. Only save() writes result_; rejecting the dialog does not
 * touch it, which is how a caller tells Cancel from a save with empty entries.
 */
#include "kit/EntryDialog.h"

#include "kit/Appearance.h"
#include "kit/Label.h"
#include "kit/Placement.h"

namespace corvanta {

EntryDialog::EntryDialog(QWidget* parent, const QString& title,
                         const std::vector<std::string>& fields,
                         const std::vector<std::string>& existing_data)
    : QDialog(parent)
    , colors(get_current_colors()) {
    setWindowTitle(title);
    setModal(true);
    resize(400, 500);
    fill_window_background(this, colors["bg_secondary"]);

    QVBoxLayout* column = vstack(this);
    column->setAlignment(Qt::AlignTop);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto* label = new Label(this, QString::fromStdString(fields[i]), arial_font(10),
                                colors["text-primary"]);
        place(column, label, {20, 10, 20, 0}, Qt::AlignLeft);
        auto* entry = new Entry(this);
        entry->setFixedWidth(350);
        entry->setColors(colors["input_bg"], colors["text-primary"]);
        // existing_data may be shorter than fields: with three fields and one value, the last two
        // entries start empty.
        if (i < existing_data.size())
            entry->set(existing_data[i]);
        place(column, entry, {20, 5, 20, 5}, Qt::AlignHCenter);
        // Enter in any field saves, as the Save button does; Escape cancels (QDialog).
        connect(entry, &QLineEdit::returnPressed, this, &EntryDialog::save);
        entries_.push_back(entry);
    }
    save_ = new Button(this, "Save", colors["accent_green"], fixed_colors::BUTTON_TEXT);
    place(column, save_, Pad::xy(0, 20), Qt::AlignHCenter);
    cancel_ = new Button(this, "Cancel", Button::TRANSPARENT, colors["text_muted"]);
    place(column, cancel_, Pad::xy(0, 5), Qt::AlignHCenter);

    connect(save_, &QAbstractButton::clicked, this, &EntryDialog::save);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
}

void EntryDialog::save() {
    Values values;
    for (Entry* entry : entries_)
        values.push_back(entry->get());
    // Stored before accept(), which ends the loop in exec(), so that the result is in place when
    // wait() returns it.
    result_ = std::move(values);
    accept();
}

const std::optional<EntryDialog::Values>& EntryDialog::wait() {
    // Has to come before exec(), which blocks: the responder's zero timer is queued here and fires
    // inside the dialog's own loop.
    respond_when_open(*this);
    exec();
    return result_;
}

std::optional<EntryDialog::Values> EntryDialog::ask(QWidget* parent, const QString& title,
                                                    const std::vector<std::string>& fields,
                                                    const std::vector<std::string>& existing_data) {
    EntryDialog dialog(parent, title, fields, existing_data);
    // The return type is a value, so the result is copied out before the local dialog is
    // destroyed.
    return dialog.wait();
}

} // namespace corvanta
