// The e-invoice export of a saved invoice: the list's "🧾 E-Invoice (XML)" button.

#include "views/InvoiceView.h"

#include "common/PathText.h"
#include "common/SystemServices.h"
#include "einvoice/EInvoiceExport.h"
#include "kit/EntryDialog.h"
#include "views/QtText.h"

#include <exception>

namespace corvanta {

namespace {

const char* const buyerReferenceField = "Buyer Reference (optional, makes it an XRechnung)";
const char* const termsField = "Payment Terms (optional)";
const char* const dueDateField = "Due Date, YYYY-MM-DD (optional)";
const char* const exemptionField = "VAT Exemption Reason (empty: zero-rated)";

// The file types of the save dialog, in the order of einvoice::Syntax.
const std::vector<FileType> syntaxTypes = {
    {"CII e-invoice: Factur-X, ZUGFeRD, XRechnung", "*.xml"},
    {"UBL e-invoice: Peppol BIS Billing 3.0", "*.xml"},
};

using Answers = std::vector<std::string>;

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// What the dialog's answers ask of the export, in the answers' field order.
einvoice::ExportOptions exportOptions(const Answers& typed, bool untaxed, einvoice::Syntax syntax) {
    einvoice::ExportOptions options;
    options.syntax = syntax;
    options.buyer_reference = typed.at(0);
    options.payment_terms = typed.at(1);
    if (!blank(typed.at(2)))
        options.due_date = typed.at(2);
    if (untaxed && !blank(typed.at(3))) {
        options.zero_rate = einvoice::ZeroRate::Exempt;
        options.exemption_reason = typed.at(3);
    }
    return options;
}

// Whether what is missing is part of the customer's postal address, which the page can ask
// for at once: customers stored before addresses were kept have none.
bool addressMissing(const einvoice::EInvoiceResult& result) {
    for (const einvoice::Problem& p : result.problems) {
        if (p.field == einvoice::Field::BuyerCountry || p.field == einvoice::Field::BuyerCity ||
            p.field == einvoice::Field::BuyerPostCode)
            return true;
    }
    return false;
}

} // namespace

bool InvoiceView::askCustomerAddress(const EInvoiceSource::Buyer& buyer) {
    const auto typed = EntryDialog::ask(
        this, "Address of " + qs(buyer.name),
        {"Street", "City", "Post Code", "Country Code (e.g. KE)"},
        {buyer.postal.street, buyer.postal.city, buyer.postal.post_code, buyer.postal.country});
    if (!typed)
        return false;
    const std::string country = qs(typed->at(3)).trimmed().toUpper().toStdString();
    db_.update_customer_postal_address(buyer.id,
                                       {typed->at(0), typed->at(1), typed->at(2), country});
    return true;
}

void InvoiceView::export_einvoice(std::int64_t document_id) {
    try {
        const EInvoiceSource source = db_.get_einvoice_source(document_id);
        if (!source.document) {
            systemServices().showError("Error", "Document not found");
            return;
        }
        const bool untaxed = source.document->tax_rate == 0;
        std::vector<std::string> fields = {buyerReferenceField, termsField, dueDateField};
        if (untaxed)
            fields.push_back(exemptionField);
        const auto answers = EntryDialog::ask(this, "🧾 E-Invoice (XML)", fields);
        if (!answers)
            return;

        const Answers& typed = *answers;
        // Checked before the file is asked for, by the rules both syntaxes share: what
        // cannot be made needs no file name. An XRechnung's own needs follow with the CII.
        const auto check = [&] {
            return einvoice::makeEInvoice(db_, document_id,
                                          exportOptions(typed, untaxed, einvoice::Syntax::Ubl));
        };
        einvoice::EInvoiceResult checked = check();
        if (!checked.ok() && addressMissing(checked) && source.document->buyer &&
            systemServices().askYesNo("E-Invoice", checked.message() +
                                                       "\n\nFill in the customer's address now?") &&
            askCustomerAddress(*source.document->buyer))
            checked = check();
        if (!checked.ok()) {
            systemServices().showError("E-Invoice not saved",
                                       "The e-invoice cannot be made yet:\n\n" + checked.message());
            return;
        }
        const std::optional<ChosenFile> file = systemServices().askSaveFileAndType(
            {"Save E-Invoice", syntaxTypes, ".xml", source.document->invoice_number + ".xml"});
        if (!file || file->path.empty())
            return;
        const einvoice::Syntax syntax =
            file->fileType == 1 ? einvoice::Syntax::Ubl : einvoice::Syntax::Cii;
        const einvoice::EInvoiceResult result = einvoice::exportEInvoice(
            db_, document_id, exportOptions(typed, untaxed, syntax), file->path);
        if (!result.ok()) {
            systemServices().showError("E-Invoice not saved",
                                       "The e-invoice cannot be made yet:\n\n" + result.message());
            return;
        }
        systemServices().showInfo("Success", "E-invoice saved to:\n" + utf8Text(file->path));
    } catch (const std::exception& e) {
        systemServices().showError("Error",
                                   std::string("Failed to save the e-invoice:\n") + e.what());
    }
}

} // namespace corvanta
