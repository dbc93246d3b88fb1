// Credit notes on the Invoices page: the invoices the link box offers, the lines copied from
// the invoice picked, the reason asked at saving, and the credit note offered in place of
// deleting a protected invoice or receipt.

#include "views/InvoiceView.h"

#include "common/Formatting.h"
#include "common/SystemServices.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/EntryDialog.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextVariable.h"
#include "views/QtText.h"

#include <QScrollArea>
#include <QScrollBar>

namespace corvanta {

namespace {

// As a user would type it: 2, 2.5, 0.125.
std::string typedText(double value) {
    // Fifteen significant digits hide binary rounding and the 'g' format drops trailing zeros: 0.1
    // + 0.2 becomes "0.3", not "0.30000000000000004".
    return QString::number(value, 'g', 15).toStdString();
}

} // namespace

// Each entry begins with the invoice's id in brackets and a space. start_credit_note finds its
// invoice by that prefix, so the two formats must change together.
QStringList InvoiceView::creditLinkEntries(std::int64_t customer_id) {
    QStringList entries;
    // The number and the balance go in through one arg call, so a "%3" inside an invoice number
    // would not be taken for a place marker.
    for (const CreditableInvoice& invoice : db_.get_creditable_invoices_for_customer(customer_id))
        entries << QString("[%1] INV: %2 (%3)")
                       .arg(invoice.id)
                       .arg(qs(invoice.invoice_number),
                            qs(formatMoney(invoice.balance, currency_)));
    return entries;
}

// Replaces all item rows with one row for each creditable line. items_ holds plain pointers to the
// widgets, so it is cleared together with them; leftover entries would point at destroyed rows.
void InvoiceView::fillCreditLines(std::int64_t invoice_id) {
    destroy_children(items_scroll_->body());
    items_.clear();
    for (const CreditableLine& line : db_.get_creditable_lines(invoice_id)) {
        add_item_row();
        // Taken afresh on each pass, since adding a row can move the vector's contents and leave
        // an earlier reference dangling.
        const ItemRow& row = items_.back();
        row.combo->set(qs(line.product_name));
        row.qty->set(typedText(line.remaining_qty));
        row.price->set(typedText(line.unit_price));
        update_row_total(row);
    }
    calculate_totals();
}

void InvoiceView::save_credit_note(const std::vector<LineRecord>& lines) {
    // An unset link type compares unequal to "INVOICE", so this also stops a save with no type
    // recorded.
    if (!selected_link_id_ || selected_link_type_ != "INVOICE") {
        systemServices().showError("Error", "Please pick the invoice to credit in the link box");
        return;
    }
    const std::optional<EntryDialog::Values> reason =
        EntryDialog::ask(this, "Credit Note", {"Reason"});
    // A cancelled dialog ends here, before anything is stored.
    if (!reason)
        return;
    // The note is stored before the link and the form are reset. If create_credit_note throws, its
    // message is shown and the typed rows stay for another try.
    try {
        const std::string number = db_.create_credit_note(*selected_link_id_, lines, reason->at(0));
        systemServices().showInfo("Success", "Credit Note " + number + " saved successfully!");
        // the invoice may have nothing left to credit: the link box offers what remains
        selected_link_id_.reset();
        selected_link_type_.reset();
        link_doc_combo_->set("None");
        resetForm();
        load_linked_docs();
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

// The order matters: the type and the customer are set before load_linked_docs, and link_options_
// is searched only after that call. If no entry matches, the editor stays on a credit note for the
// customer without picking a link.
void InvoiceView::start_credit_note(std::int64_t invoice_id) {
    doc_type_var_->set("Credit Note");
    on_doc_type_change("Credit Note");
    if (const std::optional<std::int64_t> customer = db_.get_document_customer_id(invoice_id)) {
        for (const QString& key : customer_keys_)
            if (customer_map_.value(key) == *customer)
                customer_combo_->set(key);
    }
    load_linked_docs();
    // The closing bracket keeps ids apart: "[1] " does not match an entry starting with "[12] ".
    const QString prefix = QString("[%1] ").arg(invoice_id);
    for (const QString& entry : link_options_) {
        if (entry.startsWith(prefix)) {
            link_doc_combo_->set(entry);
            on_link_change();
        }
    }
    // Brings the editor into view, since the request may come from a row in the list far below it.
    main_scroll_->scrollArea()->verticalScrollBar()->setValue(0);
}

// True means the request has been dealt with and the caller must not delete. That includes
// answering No to the question: the document stays and no credit note is begun.
bool InvoiceView::offerCreditInstead(std::int64_t document_id) {
    if (!db_.protects_issued_invoices())
        return false;
    const std::optional<DocumentHeading> heading = db_.get_document_heading(document_id);
    if (!heading || !DatabaseManager::isIssuedType(heading->document_type))
        return false;
    const std::string protectedText = heading->document_type + " " + heading->invoice_number +
                                      " is issued and cannot be deleted while \"Protect issued "
                                      "invoices\" is on.";
    // With no invoice to credit, a warning explains the refusal instead of offering a note.
    const std::optional<std::int64_t> invoice = db_.invoice_to_credit(document_id);
    if (!invoice) {
        systemServices().showWarning("Protected Document", protectedText);
        return true;
    }
    if (systemServices().askYesNo("Issue a credit note",
                                  protectedText +
                                      "\n\nIssue a credit note for its invoice instead?"))
        start_credit_note(*invoice);
    return true;
}

} // namespace corvanta
