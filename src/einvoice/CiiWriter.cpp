/*
 * Serialises a finished Invoice as one CII XML text. The writer opens the root element, then adds
 * the context, the document header and the trade transaction, with helpers appending their parts
 * to the same XmlWriter. Every start() is paired with an end() in the same function, so a helper
 * leaves the nesting as it found it. Nothing is calculated or checked here: sums arrive in cents
 * and are only formatted, while prices, quantities and rates are copied as text. The order of the
 * calls is the order of the elements, which the CII schema fixes.
 */
#include "einvoice/CiiWriter.h"

#include "einvoice/Invoice.h"
#include "einvoice/XmlWriter.h"

namespace corvanta::einvoice {

namespace {

// CII dates: YYYYMMDD in the format the code list calls 102.
std::string compactDate(const std::string& date) {
    // Picks the digits around the separators of YYYY-MM-DD: "2025-03-09" becomes "20250309". A
    // text shorter than eight characters, an empty one included, makes substr throw
    // std::out_of_range, so optional dates are tested before they get here.
    return date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
}

// The prefix picks the namespace of the inner element, which differs by parent: "udt" for the
// issue and due dates, "qdt" for the date of a referenced invoice.
void writeDate(XmlWriter& xml, const char* element, const char* prefix, const std::string& date) {
    xml.start(element);
    xml.element(std::string(prefix) + ":DateTimeString", compactDate(date), "format", "102");
    xml.end();
}

// Adds three sibling elements and no parent of its own; the caller must have opened the enclosing
// tax element and must close it.
void writeTax(XmlWriter& xml, const std::string& category, const std::string& rate) {
    xml.element("ram:TypeCode", "VAT");
    xml.element("ram:CategoryCode", category);
    xml.element("ram:RateApplicablePercent", rate);
}

void writeParty(XmlWriter& xml, const char* element, const Invoice::Party& party) {
    xml.start(element);
    xml.element("ram:Name", party.name);
    // The contact element is opened only if at least one of its parts has text, so that no empty
    // one is written.
    if (!party.contact_name.empty() || !party.phone.empty() || !party.email.empty()) {
        xml.start("ram:DefinedTradeContact");
        if (!party.contact_name.empty())
            xml.element("ram:PersonName", party.contact_name);
        if (!party.phone.empty()) {
            xml.start("ram:TelephoneUniversalCommunication");
            xml.element("ram:CompleteNumber", party.phone);
            xml.end();
        }
        if (!party.email.empty()) {
            xml.start("ram:EmailURIUniversalCommunication");
            xml.element("ram:URIID", party.email);
            xml.end();
        }
        xml.end();
    }
    // The address needs no such test, since the country is written in every case and keeps it from
    // being empty.
    xml.start("ram:PostalTradeAddress");
    if (!party.post_code.empty())
        xml.element("ram:PostcodeCode", party.post_code);
    if (!party.street.empty())
        xml.element("ram:LineOne", party.street);
    if (!party.city.empty())
        xml.element("ram:CityName", party.city);
    xml.element("ram:CountryID", party.country);
    xml.end();
    if (!party.electronic_address.empty()) {
        xml.start("ram:URIUniversalCommunication");
        xml.element("ram:URIID", party.electronic_address, "schemeID", "EM");
        xml.end();
    }
    if (!party.vat_id.empty()) {
        xml.start("ram:SpecifiedTaxRegistration");
        // "VA" marks the number as a VAT identifier, as opposed to another kind of tax number.
        xml.element("ram:ID", party.vat_id, "schemeID", "VA");
        xml.end();
    }
    xml.end();
}

void writeLine(XmlWriter& xml, const Invoice::Line& line) {
    xml.start("ram:IncludedSupplyChainTradeLineItem");
    xml.start("ram:AssociatedDocumentLineDocument");
    xml.element("ram:LineID", line.id);
    xml.end();
    xml.start("ram:SpecifiedTradeProduct");
    xml.element("ram:Name", line.name);
    xml.end();
    xml.start("ram:SpecifiedLineTradeAgreement");
    xml.start("ram:NetPriceProductTradePrice");
    xml.element("ram:ChargeAmount", line.price);
    xml.end();
    xml.end();
    xml.start("ram:SpecifiedLineTradeDelivery");
    xml.element("ram:BilledQuantity", line.quantity, "unitCode", line.unit);
    xml.end();
    xml.start("ram:SpecifiedLineTradeSettlement");
    xml.start("ram:ApplicableTradeTax");
    writeTax(xml, line.category, line.rate);
    xml.end();
    xml.start("ram:SpecifiedTradeSettlementLineMonetarySummation");
    // The line total is the stored amount, not price times quantity worked out again, so it agrees
    // with the document sums built from the same cents.
    xml.element("ram:LineTotalAmount", centsText(line.amount));
    xml.end();
    xml.end();
    xml.end();
}

void writePaymentMeans(XmlWriter& xml, const Invoice::PaymentAccount& account) {
    xml.start("ram:SpecifiedTradeSettlementPaymentMeans");
    xml.element("ram:TypeCode", "30");
    if (!account.means_text.empty())
        xml.element("ram:Information", account.means_text);
    xml.start("ram:PayeePartyCreditorFinancialAccount");
    // The account number goes under a different element depending on the flag; its text is not
    // examined to tell an IBAN from a local number.
    xml.element(account.iban ? "ram:IBANID" : "ram:ProprietaryID", account.account_id);
    xml.end();
    if (!account.bic.empty()) {
        xml.start("ram:PayeeSpecifiedCreditorFinancialInstitution");
        xml.element("ram:BICID", account.bic);
        xml.end();
    }
    xml.end();
}

// Does not use writeTax, because the exemption reason and the basis amount have to stand between
// the type code and the category code.
void writeBreakdown(XmlWriter& xml, const Invoice::TaxBreakdown& tax) {
    xml.start("ram:ApplicableTradeTax");
    xml.element("ram:CalculatedAmount", centsText(tax.tax));
    xml.element("ram:TypeCode", "VAT");
    if (!tax.exemption_reason.empty())
        xml.element("ram:ExemptionReason", tax.exemption_reason);
    xml.element("ram:BasisAmount", centsText(tax.basis));
    xml.element("ram:CategoryCode", tax.category);
    xml.element("ram:RateApplicablePercent", tax.rate);
    xml.end();
}

void writeAllowanceCharge(XmlWriter& xml, const Invoice::AllowanceCharge& entry) {
    xml.start("ram:SpecifiedTradeAllowanceCharge");
    xml.start("ram:ChargeIndicator");
    // The indicator tells the direction: "false" lowers the total (a discount), "true" raises it.
    xml.element("udt:Indicator", entry.charge ? "true" : "false");
    xml.end();
    xml.element("ram:ActualAmount", centsText(entry.amount));
    xml.element("ram:Reason", entry.reason);
    xml.start("ram:CategoryTradeTax");
    writeTax(xml, entry.category, entry.rate);
    xml.end();
    xml.end();
}

// Formats sums that must already agree under EN 16931. For example, lines of 100.00 less an
// allowance of 10.00 give a tax basis of 90.00; tax of 14.40 makes the grand total 104.40, and
// 50.00 prepaid leaves 54.40 due.
void writeTotals(XmlWriter& xml, const Invoice& invoice) {
    xml.start("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
    xml.element("ram:LineTotalAmount", centsText(invoice.line_total));
    if (invoice.charge_total != 0)
        xml.element("ram:ChargeTotalAmount", centsText(invoice.charge_total));
    if (invoice.allowance_total != 0)
        xml.element("ram:AllowanceTotalAmount", centsText(invoice.allowance_total));
    xml.element("ram:TaxBasisTotalAmount", centsText(invoice.tax_exclusive));
    xml.element("ram:TaxTotalAmount", centsText(invoice.tax_total), "currencyID", invoice.currency);
    // Tested against zero rather than for being positive, because rounding may go either way: -3
    // cents is written as "-0.03".
    if (invoice.rounding != 0)
        xml.element("ram:RoundingAmount", centsText(invoice.rounding));
    xml.element("ram:GrandTotalAmount", centsText(invoice.tax_inclusive));
    if (invoice.paid != 0)
        xml.element("ram:TotalPrepaidAmount", centsText(invoice.paid));
    xml.element("ram:DuePayableAmount", centsText(invoice.payable));
    xml.end();
}

void writeSettlement(XmlWriter& xml, const Invoice& invoice) {
    xml.start("ram:ApplicableHeaderTradeSettlement");
    xml.element("ram:PaymentReference", invoice.payment_reference);
    xml.element("ram:InvoiceCurrencyCode", invoice.currency);
    if (invoice.account)
        writePaymentMeans(xml, *invoice.account);
    for (const auto& tax : invoice.taxes)
        writeBreakdown(xml, tax);
    for (const auto& entry : invoice.allowances_charges)
        writeAllowanceCharge(xml, entry);
    // Terms and due date share one element, which either of them alone is enough to open.
    if (!invoice.payment_terms.empty() || !invoice.due_date.empty()) {
        xml.start("ram:SpecifiedTradePaymentTerms");
        if (!invoice.payment_terms.empty())
            xml.element("ram:Description", invoice.payment_terms);
        if (!invoice.due_date.empty())
            writeDate(xml, "ram:DueDateDateTime", "udt", invoice.due_date);
        xml.end();
    }
    writeTotals(xml, invoice);
    // The number decides whether the reference is written; a preceding date without a number is
    // left out.
    if (!invoice.preceding_number.empty()) {
        xml.start("ram:InvoiceReferencedDocument");
        xml.element("ram:IssuerAssignedID", invoice.preceding_number);
        if (!invoice.preceding_date.empty())
            writeDate(xml, "ram:FormattedIssueDateTime", "qdt", invoice.preceding_date);
        xml.end();
    }
    xml.end();
}

} // namespace

std::string CiiWriter::write(const Invoice& invoice) {
    XmlWriter xml;
    xml.start("rsm:CrossIndustryInvoice");
    // The prefixes used by all the helpers are declared on the root, and must be added before its
    // first child is started.
    xml.attribute("xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
    xml.attribute("xmlns:qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100");
    xml.attribute("xmlns:ram", "urn:un:unece:uncefact:data:standard:"
                               "ReusableAggregateBusinessInformationEntity:100");
    xml.attribute("xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");

    xml.start("rsm:ExchangedDocumentContext");
    if (!invoice.profile_id.empty()) {
        xml.start("ram:BusinessProcessSpecifiedDocumentContextParameter");
        xml.element("ram:ID", invoice.profile_id);
        xml.end();
    }
    xml.start("ram:GuidelineSpecifiedDocumentContextParameter");
    xml.element("ram:ID", invoice.customization_id);
    xml.end();
    xml.end();

    xml.start("rsm:ExchangedDocument");
    xml.element("ram:ID", invoice.number);
    // Amounts are not negated for a credit note; this code is what reverses their meaning.
    xml.element("ram:TypeCode", invoice.credit_note ? "381" : "380");
    writeDate(xml, "ram:IssueDateTime", "udt", invoice.issue_date);
    xml.end();

    xml.start("rsm:SupplyChainTradeTransaction");
    // The schema puts the lines ahead of the header's agreement, delivery and settlement.
    for (const auto& line : invoice.lines)
        writeLine(xml, line);
    xml.start("ram:ApplicableHeaderTradeAgreement");
    if (!invoice.buyer_reference.empty())
        xml.element("ram:BuyerReference", invoice.buyer_reference);
    writeParty(xml, "ram:SellerTradeParty", invoice.seller);
    writeParty(xml, "ram:BuyerTradeParty", invoice.buyer);
    xml.end();
    // Written although it stays empty, because the schema requires a delivery element between
    // agreement and settlement.
    xml.start("ram:ApplicableHeaderTradeDelivery");
    xml.end();
    writeSettlement(xml, invoice);
    xml.end();
    xml.end();
    return xml.finish();
}

} // namespace corvanta::einvoice
