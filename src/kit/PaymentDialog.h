#pragma once

// The modal form of one payment: amount, date, method and reference, with a line saying what
// is paid. The page gives the first values (the balance, today) and a command that records
// them; a refusal is shown in the dialog, which stays open for a correction.
//
//     PaymentDialog::Values start{"600.00", "2024-03-05", "Cash", ""};
//     PaymentDialog::ask(this, "INV-202403-0001 · balance KES 600.00", start, methods,
//                        [&](const PaymentDialog::Values& v) -> std::optional<std::string> {
//                            ... record, or return the reason it was refused
//                        });
//
// Enter in any entry records, as Record does; Escape cancels. Tests answer it with a
// responder, as with EntryDialog.

#include "kit/Button.h"
#include "kit/DialogResponder.h"
#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Palette.h"
#include "kit/TextVariable.h"

#include <QDialog>
#include <QStringList>

class QVBoxLayout;

#include <functional>
#include <optional>
#include <string>

namespace corvanta {

class PaymentDialog : public QDialog {
    Q_OBJECT
public:
    struct Values {
        std::string amount;
        std::string date;
        std::string method;
        std::string reference;
    };
    // Gives the reason the values were refused, or nothing once they are recorded.
    using Record = std::function<std::optional<std::string>(const Values&)>;
    using ScopedResponder = ScopedDialogResponder<PaymentDialog>;

    PaymentDialog(QWidget* parent, const QString& heading, const Values& start,
                  const QStringList& methods, Record record);

    // Shows the dialog modally and waits; true when a payment was recorded.
    bool wait();
    static bool ask(QWidget* parent, const QString& heading, const Values& start,
                    const QStringList& methods, Record record);

    Entry* amountEntry() const { return amount_; }
    Entry* dateEntry() const { return date_; }
    OptionMenu* methodMenu() const { return method_; }
    Entry* referenceEntry() const { return reference_; }
    Label* refusal() const { return refusal_; }
    Button* recordButton() const { return record_; }
    Button* cancelButton() const { return cancel_; }

private:
    Entry* addEntry(const QString& label, const std::string& text);
    void submit();

    Palette colors_;
    Record command_;
    QVBoxLayout* column_ = nullptr;
    Entry* amount_ = nullptr;
    Entry* date_ = nullptr;
    TextVariable* methodChoice_ = nullptr;
    OptionMenu* method_ = nullptr;
    Entry* reference_ = nullptr;
    Label* refusal_ = nullptr;
    Button* record_ = nullptr;
    Button* cancel_ = nullptr;
};

} // namespace corvanta
