// The Settings page's section on issued documents: "Protect issued invoices" and the check
// of the record of changes.

#include "views/SettingsView.h"

#include "common/SystemServices.h"
#include "database/DatabaseManager.h"
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Placement.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <exception>

namespace corvanta {

namespace {

const char* const PROTECT_NOTE =
    "While on, an invoice, receipt or credit note cannot be deleted or changed; it is "
    "corrected by a credit note.\nThe confirmed reset below still deletes all data.";

} // namespace

// The box gets its stored state before its signal is connected, and `clicked` comes from a user's
// click, not from setChecked(), so showing the stored value neither writes it back nor asks about
// lifting the protection.
void SettingsView::buildRecordsSection(Frame* section) {
    QVBoxLayout* content = section->column();
    protect_box_ = new QCheckBox("Protect issued invoices", section);
    protect_box_->setObjectName("protect_issued_invoices");
    protect_box_->setFont(arial_font(12));
    protect_box_->setStyleSheet(QString("QCheckBox { color: %1; }").arg(colors["text-primary"]));
    try {
        protect_box_->setChecked(db_->protects_issued_invoices());
    } catch (const std::exception&) {
        // shown unticked; a click tells what fails
    }
    connect(protect_box_, &QCheckBox::clicked, this,
            [this](bool on) { set_protects_issued_invoices(on); });
    place(content, protect_box_, Pad::xy(20, 5), Qt::AlignHCenter);
    auto* note = new Label(section, PROTECT_NOTE, arial_font(9), colors["text_muted"]);
    note->setAlignment(Qt::AlignHCenter);
    place(content, note, Pad::xy(20, 5), Qt::AlignHCenter);

    auto* verify =
        new Button(section, "Verify records", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    verify->setObjectName("verify_records");
    verify->setFixedSize(150, 35);
    connect(verify, &QAbstractButton::clicked, this, [this] { verify_records(); });
    place(content, verify, Pad::xy(0, 10), Qt::AlignHCenter);
}

// `on` comes in as the state the click has just given the box and ends as the state the box must
// show. With `on` false, a No sets it to true and leaves the store alone, a Yes whose save fails
// flips it back to true, and a Yes that is saved keeps it false. Turning the protection on goes to
// the store without a question.
void SettingsView::set_protects_issued_invoices(bool on) {
    // Lifting the protection lets issued invoices be deleted: asked first, No the default.
    if (!on && !systemServices().askYesNo("Protect issued invoices",
                                          "Turn off the protection of issued invoices?\n\n"
                                          "Invoices and receipts can then be deleted."))
        on = true;
    else {
        try {
            db_->set_protects_issued_invoices(on);
        } catch (const std::exception& e) {
            systemServices().showError("Error", std::string("Failed to save: ") + e.what());
            on = !on;
        }
    }
    // After a refusal or a failed save the box still shows the clicked state, so it is set again
    // here; the blocker keeps that change from sending `toggled` to a listener.
    const QSignalBlocker quiet(protect_box_);
    protect_box_->setChecked(on);
}

// A record that is not intact is a result of the check and comes as a warning; an exception means
// the check did not finish, so the error tells nothing about the record.
void SettingsView::verify_records() {
    try {
        const ChangeRecordCheck check = db_->verify_change_record();
        if (check.intact())
            systemServices().showInfo("Verify records", check.message());
        else
            systemServices().showWarning("Verify records", check.message());
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to verify: ") + e.what());
    }
}

} // namespace corvanta
