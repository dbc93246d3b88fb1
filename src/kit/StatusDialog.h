#pragma once

// The modal choice of a payment status: "Paid", "Partial" or "Unpaid". Told the document,
// it names it under its heading ("INV-202612-0001 · Unpaid") and starts at its status;
// otherwise it starts at "Unpaid".
//
//     if (auto status = StatusDialog::ask(this, {"INV-202612-0001", "Unpaid"}))
//         db.update_invoice_status(id, *status);
//
// Enter picks the chosen status, as Update does, unless a button has the focus; Escape
// cancels.
//
// Tests answer it with a responder, as with EntryDialog:
//
//     StatusDialog::ScopedResponder answer([](StatusDialog& d) {
//         d.radioButtons()[0]->click(); // "Paid"
//         d.updateButton()->click();
//     });

#include "kit/Button.h"
#include "kit/DialogResponder.h"
#include "kit/Palette.h"
#include "kit/RadioButton.h"
#include "kit/TextVariable.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace corvanta {

class Label;

class StatusDialog : public QDialog {
    Q_OBJECT
public:
    using Responder = std::function<void(StatusDialog&)>;

    // The document whose status is changed: its number and its status now.
    struct Document {
        QString number;
        QString status;
    };

    explicit StatusDialog(QWidget* parent, const std::optional<Document>& document = {});

    // Shows the dialog modally, centred on the screen, and waits until it is closed.
    const std::optional<std::string>& wait();
    static std::optional<std::string> ask(QWidget* parent,
                                          const std::optional<Document>& document = {});

    // "{number} · {status}"; nullptr when the dialog was not told the document.
    Label* documentLabel() const { return documentLabel_; }

    // The chosen status after Update; nothing after Cancel or the close button.
    const std::optional<std::string>& result() const { return result_; }

    // "Paid", "Partial", "Unpaid", in this order.
    const std::vector<RadioButton*>& radioButtons() const { return radios_; }
    Button* updateButton() const { return update_; }
    Button* cancelButton() const { return cancel_; }
    TextVariable* choice() const { return choice_; }

    using ScopedResponder = ScopedDialogResponder<StatusDialog>;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createButtons(QVBoxLayout* column);

    Palette colors;
    TextVariable* choice_;
    std::vector<RadioButton*> radios_;
    Label* documentLabel_ = nullptr;
    Button* update_ = nullptr;
    Button* cancel_ = nullptr;
    std::optional<std::string> result_;
};

} // namespace corvanta
