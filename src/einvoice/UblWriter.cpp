/*
 * Turns a finished Invoice into UBL XML text, as either an Invoice or a CreditNote document.
 * UblWriter::write opens the root and calls one helper for each block, all of them appending to
 * the same XmlWriter, so the order of the calls is the order of the elements. UBL schemas fix that
 * order, and moving a call or an element makes the file invalid. Each start needs its own end, and
 * optional elements are skipped when their value is empty or zero. Nothing is calculated or
 * checked here: the amounts and texts are taken as the Invoice holds them.
 */
#include "einvoice/UblWriter.h"

#include "einvoice/Invoice.h"
#include "einvoice/XmlWriter.h"

namespace corvanta::einvoice {

namespace {

// Puts the invoice's currency on the amount, as UBL requires a currencyID on each monetary
// element.
void writeAmount(XmlWriter& xml, const char* element, Cents amount, const Invoice& invoice) {
    xml.element(element, centsText(amount), "currencyID", invoice.currency);
}

void writeTaxScheme(XmlWriter& xml) {
    xml.start("cac:TaxScheme");
    xml.element("cbc:ID", "VAT");
    xml.end();
}

// Serves lines, allowances and the tax breakdown, which differ in the element's name. The
// breakdown alone passes an exemption reason; the other callers leave it at its empty default.
void writeCategory(XmlWriter& xml, const char* element, const std::string& category,
                   const std::string& rate, const std::string& exemption = {}) {
    xml.start(element);
    xml.element("cbc:ID", category);
    xml.element("cbc:Percent", rate);
    if (!exemption.empty())
        xml.element("cbc:TaxExemptionReason", exemption);
    writeTaxScheme(xml);
    xml.end();
}

void writeParty(XmlWriter& xml, const char* element, const Invoice::Party& party) {
    xml.start(element);
    xml.start("cac:Party");
    // EM marks the address as an e-mail address, which is what the composer puts into this field.
    if (!party.electronic_address.empty())
        xml.element("cbc:EndpointID", party.electronic_address, "schemeID", "EM");
    xml.start("cac:PartyName");
    xml.element("cbc:Name", party.name);
    xml.end();
    xml.start("cac:PostalAddress");
    if (!party.street.empty())
        xml.element("cbc:StreetName", party.street);
    if (!party.city.empty())
        xml.element("cbc:CityName", party.city);
    if (!party.post_code.empty())
        xml.element("cbc:PostalZone", party.post_code);
    // The country is written without a test for empty, because the composer reports a problem for
    // a party that has no valid one.
    xml.start("cac:Country");
    xml.element("cbc:IdentificationCode", party.country);
    xml.end();
    xml.end();
    // A customer without a tax PIN has no VAT identifier, and the whole block is left out rather
    // than written with an empty number.
    if (!party.vat_id.empty()) {
        xml.start("cac:PartyTaxScheme");
        xml.element("cbc:CompanyID", party.vat_id);
        writeTaxScheme(xml);
        xml.end();
    }
    xml.start("cac:PartyLegalEntity");
    xml.element("cbc:RegistrationName", party.name);
    xml.end();
    // The outer test avoids an empty Contact element. The composer sets no contact name for the
    // buyer, so that block can consist of a phone number or e-mail address alone.
    if (!party.contact_name.empty() || !party.phone.empty() || !party.email.empty()) {
        xml.start("cac:Contact");
        if (!party.contact_name.empty())
            xml.element("cbc:Name", party.contact_name);
        if (!party.phone.empty())
            xml.element("cbc:Telephone", party.phone);
        if (!party.email.empty())
            xml.element("cbc:ElectronicMail", party.email);
        xml.end();
    }
    xml.end();
    xml.end();
}

void writePayment(XmlWriter& xml, const Invoice& invoice) {
    // A credit note has no due date element of its own: its due date sits in the payment
    // means.
    const bool dueInMeans = invoice.credit_note && !invoice.due_date.empty();
    // An invoice without an account gets no payment means, as its due date is written near the top
    // of the document. A credit note with a due date needs the block even without an account.
    if (invoice.account || dueInMeans) {
        xml.start("cac:PaymentMeans");
        xml.start("cbc:PaymentMeansCode");
        // An attribute belongs to the opening tag, so it has to be added before the element's
        // text.
        if (invoice.account && !invoice.account->means_text.empty())
            xml.attribute("name", invoice.account->means_text);
        xml.text(invoice.account ? "30" : "1"); // credit transfer, or not defined
        xml.end();
        if (dueInMeans)
            xml.element("cbc:PaymentDueDate", invoice.due_date);
        xml.element("cbc:PaymentID", invoice.payment_reference);
        if (invoice.account) {
            xml.start("cac:PayeeFinancialAccount");
            xml.element("cbc:ID", invoice.account->account_id);
            if (!invoice.account->bic.empty()) {
                xml.start("cac:FinancialInstitutionBranch");
                xml.element("cbc:ID", invoice.account->bic);
                xml.end();
            }
            xml.end();
        }
        xml.end();
    }
    // Terms are independent of the payment means and are written even when there is no account.
    if (!invoice.payment_terms.empty()) {
        xml.start("cac:PaymentTerms");
        xml.element("cbc:Note", invoice.payment_terms);
        xml.end();
    }
}

// The amount is positive for discount and surcharge alike; the indicator tells the reader whether
// to subtract or add it.
void writeAllowanceCharge(XmlWriter& xml, const Invoice& invoice,
                          const Invoice::AllowanceCharge& entry) {
    xml.start("cac:AllowanceCharge");
    xml.element("cbc:ChargeIndicator", entry.charge ? "true" : "false");
    xml.element("cbc:AllowanceChargeReason", entry.reason);
    writeAmount(xml, "cbc:Amount", entry.amount, invoice);
    writeCategory(xml, "cac:TaxCategory", entry.category, entry.rate);
    xml.end();
}

void writeTaxTotal(XmlWriter& xml, const Invoice& invoice) {
    xml.start("cac:TaxTotal");
    writeAmount(xml, "cbc:TaxAmount", invoice.tax_total, invoice);
    // A discount outside the standard rate appears as a second subtotal with a negative taxable
    // amount and no tax, so the subtotals' taxes still add up to the total above them.
    for (const auto& tax : invoice.taxes) {
        xml.start("cac:TaxSubtotal");
        writeAmount(xml, "cbc:TaxableAmount", tax.basis, invoice);
        writeAmount(xml, "cbc:TaxAmount", tax.tax, invoice);
        writeCategory(xml, "cac:TaxCategory", tax.category, tax.rate, tax.exemption_reason);
        xml.end();
    }
    xml.end();
}

// The reader can check these against each other: the amount including tax, less what is prepaid,
// plus the rounding, is the payable amount. A part that is left out counts as zero in that sum.
void writeTotals(XmlWriter& xml, const Invoice& invoice) {
    xml.start("cac:LegalMonetaryTotal");
    writeAmount(xml, "cbc:LineExtensionAmount", invoice.line_total, invoice);
    writeAmount(xml, "cbc:TaxExclusiveAmount", invoice.tax_exclusive, invoice);
    writeAmount(xml, "cbc:TaxInclusiveAmount", invoice.tax_inclusive, invoice);
    if (invoice.allowance_total != 0)
        writeAmount(xml, "cbc:AllowanceTotalAmount", invoice.allowance_total, invoice);
    if (invoice.charge_total != 0)
        writeAmount(xml, "cbc:ChargeTotalAmount", invoice.charge_total, invoice);
    if (invoice.paid != 0)
        writeAmount(xml, "cbc:PrepaidAmount", invoice.paid, invoice);
    if (invoice.rounding != 0)
        writeAmount(xml, "cbc:PayableRoundingAmount", invoice.rounding, invoice);
    writeAmount(xml, "cbc:PayableAmount", invoice.payable, invoice);
    xml.end();
}

// A credit note renames the line and its quantity; the rest of the structure is the same for both
// documents.
void writeLine(XmlWriter& xml, const Invoice& invoice, const Invoice::Line& line) {
    xml.start(invoice.credit_note ? "cac:CreditNoteLine" : "cac:InvoiceLine");
    xml.element("cbc:ID", line.id);
    xml.element(invoice.credit_note ? "cbc:CreditedQuantity" : "cbc:InvoicedQuantity",
                line.quantity, "unitCode", line.unit);
    writeAmount(xml, "cbc:LineExtensionAmount", line.amount, invoice);
    xml.start("cac:Item");
    xml.element("cbc:Name", line.name);
    writeCategory(xml, "cac:ClassifiedTaxCategory", line.category, line.rate);
    xml.end();
    xml.start("cac:Price");
    // The price is already decimal text and may have more than two decimals, so it does not go
    // through writeAmount, which takes cents.
    xml.element("cbc:PriceAmount", line.price, "currencyID", invoice.currency);
    xml.end();
    xml.end();
}

} // namespace

std::string UblWriter::write(const Invoice& invoice) {
    const bool credit = invoice.credit_note;
    XmlWriter xml;
    xml.start(credit ? "CreditNote" : "Invoice");
    // The root's own namespace is the default one and depends on the kind of document. The two
    // prefixes have to be declared here because the elements inside the root use them.
    xml.attribute("xmlns", credit ? ubl_namespace::CREDIT_NOTE : ubl_namespace::INVOICE);
    xml.attribute("xmlns:cac", ubl_namespace::AGGREGATE);
    xml.attribute("xmlns:cbc", ubl_namespace::BASIC);
    xml.element("cbc:CustomizationID", invoice.customization_id);
    if (!invoice.profile_id.empty())
        xml.element("cbc:ProfileID", invoice.profile_id);
    xml.element("cbc:ID", invoice.number);
    xml.element("cbc:IssueDate", invoice.issue_date);
    // The credit note's due date is left to writePayment, so it appears once in either kind of
    // document.
    if (!credit && !invoice.due_date.empty())
        xml.element("cbc:DueDate", invoice.due_date);
    xml.element(credit ? "cbc:CreditNoteTypeCode" : "cbc:InvoiceTypeCode", credit ? "381" : "380");
    xml.element("cbc:DocumentCurrencyCode", invoice.currency);
    if (!invoice.buyer_reference.empty())
        xml.element("cbc:BuyerReference", invoice.buyer_reference);
    // Refers to the invoice being corrected; the composer sets the number for credit notes alone,
    // and its date may be missing.
    if (!invoice.preceding_number.empty()) {
        xml.start("cac:BillingReference");
        xml.start("cac:InvoiceDocumentReference");
        xml.element("cbc:ID", invoice.preceding_number);
        if (!invoice.preceding_date.empty())
            xml.element("cbc:IssueDate", invoice.preceding_date);
        xml.end();
        xml.end();
    }
    writeParty(xml, "cac:AccountingSupplierParty", invoice.seller);
    writeParty(xml, "cac:AccountingCustomerParty", invoice.buyer);
    writePayment(xml, invoice);
    for (const auto& entry : invoice.allowances_charges)
        writeAllowanceCharge(xml, invoice, entry);
    writeTaxTotal(xml, invoice);
    writeTotals(xml, invoice);
    for (const auto& line : invoice.lines)
        writeLine(xml, invoice, line);
    xml.end();
    return xml.finish();
}

} // namespace corvanta::einvoice
