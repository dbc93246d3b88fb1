#pragma once

// A modal column of labelled entries that gives back what was typed.
//
//     auto values = EntryDialog::ask(this, "Add Customer", {"Name", "Phone", "Email"});
//     if (!values) return;  // cancelled or closed
//     db.add_customer((*values)[0], ...);
//
// Enter in any entry saves and Escape cancels; Tab moves through the entries and buttons.
//
// Tests answer the dialog instead of a user: install a responder, which runs once the
// dialog is open and modal, fills entries() and presses saveButton() or cancelButton().
//
//     EntryDialog::ScopedResponder answer([](EntryDialog& d) {
//         d.entries()[0]->setText("Ada");
//         d.saveButton()->click();
//     });

#include "kit/Button.h"
#include "kit/DialogResponder.h"
#include "kit/Entry.h"
#include "kit/Palette.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

class EntryDialog : public QDialog {
    Q_OBJECT
public:
    using Values = std::vector<std::string>;
    using Responder = std::function<void(EntryDialog&)>;

    EntryDialog(QWidget* parent, const QString& title, const std::vector<std::string>& fields,
                const std::vector<std::string>& existing_data = {});

    // Shows the dialog modally and waits until it is closed; returns result().
    const std::optional<Values>& wait();
    // Builds, shows and waits in one call.
    static std::optional<Values> ask(QWidget* parent, const QString& title,
                                     const std::vector<std::string>& fields,
                                     const std::vector<std::string>& existing_data = {});

    // The texts in field order after Save; nothing after Cancel or the close button.
    const std::optional<Values>& result() const { return result_; }

    const std::vector<Entry*>& entries() const { return entries_; }
    Button* saveButton() const { return save_; }
    Button* cancelButton() const { return cancel_; }

    // Installed for its lifetime: every dialog opened meanwhile is answered by it.
    using ScopedResponder = ScopedDialogResponder<EntryDialog>;

private:
    void save();

    Palette colors;
    std::vector<Entry*> entries_;
    Button* save_ = nullptr;
    Button* cancel_ = nullptr;
    std::optional<Values> result_;
};

} // namespace corvanta
