#pragma once

// The owing invoices of one aging band, as a click on the Reports page's aging panel lists
// them: number, customer, due date, how late and the balance, oldest first. Escape or Close
// closes it. Tests answer it with a responder, as with the kit's dialogs.

#include "database/PaymentRecords.h"
#include "kit/Button.h"
#include "kit/DialogResponder.h"
#include "kit/Palette.h"

#include <QDialog>

#include <string>
#include <vector>

namespace corvanta {

class ScrollableFrame;

class AgedInvoicesDialog : public QDialog {
    Q_OBJECT
public:
    using ScopedResponder = ScopedDialogResponder<AgedInvoicesDialog>;

    AgedInvoicesDialog(QWidget* parent, const QString& title,
                       const std::vector<DocumentBalance>& invoices, const std::string& currency);

    void wait();
    static void showInvoices(QWidget* parent, const QString& title,
                             const std::vector<DocumentBalance>& invoices,
                             const std::string& currency);

    // One per invoice, top to bottom; the row's cells are its labels in order.
    const std::vector<QWidget*>& rows() const { return rows_; }
    Button* closeButton() const { return close_; }

private:
    QWidget* createRow(QWidget* parent, const DocumentBalance& invoice,
                       const std::string& currency);

    Palette colors_;
    ScrollableFrame* list_ = nullptr;
    std::vector<QWidget*> rows_;
    Button* close_ = nullptr;
};

} // namespace corvanta
