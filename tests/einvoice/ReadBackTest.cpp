// Every business term the exporter writes, read back from the file with libxml2 and compared
// with the document, the customer and the settings in the store.

#include "ExportCases.h"
#include "XmlReadBack.h"

#include "common/Formatting.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <tuple>

namespace corvanta::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Where each business term sits in one syntax.
struct TermPaths {
    std::string customization;     // BT-24
    std::string number;            // BT-1
    std::string type;              // BT-3
    std::string issueDate;         // BT-2
    std::string currency;          // BT-5
    std::string buyerReference;    // BT-10
    std::string dueDate;           // BT-9
    std::string terms;             // BT-20
    std::string preceding;         // BT-25
    std::string precedingDate;     // BT-26
    // Seller and buyer are prefixes that end in a slash. The paths from name to email are relative
    // and are joined to either of them.
    std::string seller;            // BG-4
    std::string buyer;             // BG-7
    std::string name;              // BT-27 / BT-44, below a party
    std::string vatId;             // BT-31 / BT-48
    std::string endpoint;          // BT-34 / BT-49
    std::string street;            // BT-35 / BT-50
    std::string city;              // BT-37 / BT-52
    std::string postCode;          // BT-38 / BT-53
    std::string country;           // BT-40 / BT-55
    std::string phone;             // BT-42 / BT-57
    std::string email;             // BT-43 / BT-58
    // Another prefix ending in a slash, for the relative paths from lineId to lineRate.
    std::string line;              // BG-25
    std::string lineId;            // BT-126, below a line
    std::string itemName;          // BT-153
    std::string quantity;          // BT-129
    std::string unit;              // BT-130
    std::string lineAmount;        // BT-131
    std::string price;             // BT-146
    std::string lineCategory;      // BT-151
    std::string lineRate;          // BT-152
    std::string allowance;         // BG-20 amounts, BT-92
    std::string allowanceReason;   // BT-97
    std::string allowanceCategory; // BT-95
    std::string charge;            // BG-21 amounts, BT-99
    // The prefix for the paths from basis to exemption, which sit below one entry of the
    // breakdown.
    std::string breakdown;         // BG-23
    std::string basis;             // BT-116, below a breakdown
    std::string tax;               // BT-117
    std::string category;          // BT-118
    std::string rate;              // BT-119
    std::string exemption;         // BT-120
    std::string lineTotal;         // BT-106
    std::string allowanceTotal;    // BT-107
    std::string chargeTotal;       // BT-108
    std::string taxExclusive;      // BT-109
    std::string taxTotal;          // BT-110
    std::string taxInclusive;      // BT-112
    std::string paid;              // BT-113
    std::string rounding;          // BT-114
    std::string payable;           // BT-115
    std::string meansCode;         // BT-81
    std::string meansText;         // BT-82
    std::string paymentReference;  // BT-83
    std::string account;           // BT-84
    std::string bic;               // BT-86
    // Set for CII alone; dateAs uses it to choose the form in which a date is expected.
    bool compactDates = false;     // YYYYMMDD
};

// Filled by assignments in a lambda, so that shared prefixes can be joined and each path stands
// next to its term's name. A term forgotten here would keep an empty path.
const TermPaths cii = [] {
    TermPaths p;
    // Anchored at the header, because each line has a settlement of its own with elements of the
    // same names, such as ApplicableTradeTax.
    const std::string settlement = "//ram:ApplicableHeaderTradeSettlement/";
    const std::string sums = settlement + "ram:SpecifiedTradeSettlementHeaderMonetarySummation/";
    p.customization = "//ram:GuidelineSpecifiedDocumentContextParameter/ram:ID";
    p.number = "/rsm:CrossIndustryInvoice/rsm:ExchangedDocument/ram:ID";
    p.type = "/rsm:CrossIndustryInvoice/rsm:ExchangedDocument/ram:TypeCode";
    p.issueDate = "//rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString";
    p.currency = settlement + "ram:InvoiceCurrencyCode";
    p.buyerReference = "//ram:ApplicableHeaderTradeAgreement/ram:BuyerReference";
    p.dueDate =
        settlement + "ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime/udt:DateTimeString";
    p.terms = settlement + "ram:SpecifiedTradePaymentTerms/ram:Description";
    p.preceding = settlement + "ram:InvoiceReferencedDocument/ram:IssuerAssignedID";
    // This date lies in the qdt namespace, whereas the issue and due dates use udt; with udt here
    // the path would find nothing.
    p.precedingDate = settlement + "ram:InvoiceReferencedDocument/ram:FormattedIssueDateTime/"
                                   "qdt:DateTimeString";
    p.seller = "//ram:SellerTradeParty/";
    p.buyer = "//ram:BuyerTradeParty/";
    p.name = "ram:Name";
    // Scheme VA marks a VAT number, so a registration under another scheme is not taken for it.
    p.vatId = "ram:SpecifiedTaxRegistration/ram:ID[@schemeID='VA']";
    // Scheme EM marks an e-mail address, which is why the test compares the endpoint with the
    // party's e-mail.
    p.endpoint = "ram:URIUniversalCommunication/ram:URIID[@schemeID='EM']";
    p.street = "ram:PostalTradeAddress/ram:LineOne";
    p.city = "ram:PostalTradeAddress/ram:CityName";
    p.postCode = "ram:PostalTradeAddress/ram:PostcodeCode";
    p.country = "ram:PostalTradeAddress/ram:CountryID";
    p.phone = "ram:DefinedTradeContact/ram:TelephoneUniversalCommunication/ram:CompleteNumber";
    p.email = "ram:DefinedTradeContact/ram:EmailURIUniversalCommunication/ram:URIID";
    p.line = "//ram:IncludedSupplyChainTradeLineItem/";
    p.lineId = "ram:AssociatedDocumentLineDocument/ram:LineID";
    p.itemName = "ram:SpecifiedTradeProduct/ram:Name";
    p.quantity = "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity";
    p.unit = "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity/@unitCode";
    p.lineAmount = "ram:SpecifiedLineTradeSettlement/"
                   "ram:SpecifiedTradeSettlementLineMonetarySummation/ram:LineTotalAmount";
    p.price = "ram:SpecifiedLineTradeAgreement/ram:NetPriceProductTradePrice/ram:ChargeAmount";
    p.lineCategory = "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:CategoryCode";
    p.lineRate =
        "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax/ram:RateApplicablePercent";
    // Discounts and surcharges share one element; the indicator is false for an allowance and true
    // for a charge.
    const std::string allowance =
        settlement +
        "ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='false']/";
    p.allowance = allowance + "ram:ActualAmount";
    p.allowanceReason = allowance + "ram:Reason";
    p.allowanceCategory = allowance + "ram:CategoryTradeTax/ram:CategoryCode";
    p.charge = settlement +
               "ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='true']/"
               "ram:ActualAmount";
    p.breakdown = settlement + "ram:ApplicableTradeTax/";
    p.basis = "ram:BasisAmount";
    p.tax = "ram:CalculatedAmount";
    p.category = "ram:CategoryCode";
    p.rate = "ram:RateApplicablePercent";
    p.exemption = "ram:ExemptionReason";
    p.lineTotal = sums + "ram:LineTotalAmount";
    p.allowanceTotal = sums + "ram:AllowanceTotalAmount";
    p.chargeTotal = sums + "ram:ChargeTotalAmount";
    p.taxExclusive = sums + "ram:TaxBasisTotalAmount";
    p.taxTotal = sums + "ram:TaxTotalAmount";
    p.taxInclusive = sums + "ram:GrandTotalAmount";
    p.paid = sums + "ram:TotalPrepaidAmount";
    p.rounding = sums + "ram:RoundingAmount";
    p.payable = sums + "ram:DuePayableAmount";
    p.meansCode = settlement + "ram:SpecifiedTradeSettlementPaymentMeans/ram:TypeCode";
    p.meansText = settlement + "ram:SpecifiedTradeSettlementPaymentMeans/ram:Information";
    p.paymentReference = settlement + "ram:PaymentReference";
    p.account = settlement + "ram:SpecifiedTradeSettlementPaymentMeans/"
                             "ram:PayeePartyCreditorFinancialAccount/ram:IBANID";
    p.bic = settlement + "ram:SpecifiedTradeSettlementPaymentMeans/"
                         "ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID";
    p.compactDates = true;
    return p;
}();

const TermPaths ubl = [] {
    TermPaths p;
    const std::string sums = "/*/cac:LegalMonetaryTotal/";
    p.customization = "/*/cbc:CustomizationID";
    p.number = "/*/cbc:ID";
    // A file has one of the two, depending on its root, so the union still yields a single value.
    p.type = "/*/cbc:InvoiceTypeCode | /*/cbc:CreditNoteTypeCode";
    p.issueDate = "/*/cbc:IssueDate";
    p.currency = "/*/cbc:DocumentCurrencyCode";
    p.buyerReference = "/*/cbc:BuyerReference";
    // An invoice states the due date at the top level, a credit note with its payment means.
    p.dueDate = "/*/cbc:DueDate | /*/cac:PaymentMeans/cbc:PaymentDueDate";
    p.terms = "/*/cac:PaymentTerms/cbc:Note";
    p.preceding = "/*/cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID";
    p.precedingDate = "/*/cac:BillingReference/cac:InvoiceDocumentReference/cbc:IssueDate";
    p.seller = "/*/cac:AccountingSupplierParty/cac:Party/";
    p.buyer = "/*/cac:AccountingCustomerParty/cac:Party/";
    p.name = "cac:PartyLegalEntity/cbc:RegistrationName";
    p.vatId = "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID";
    p.endpoint = "cbc:EndpointID[@schemeID='EM']";
    p.street = "cac:PostalAddress/cbc:StreetName";
    p.city = "cac:PostalAddress/cbc:CityName";
    p.postCode = "cac:PostalAddress/cbc:PostalZone";
    p.country = "cac:PostalAddress/cac:Country/cbc:IdentificationCode";
    p.phone = "cac:Contact/cbc:Telephone";
    p.email = "cac:Contact/cbc:ElectronicMail";
    // The line element is named after the kind of document. Testing with self:: accepts either
    // name and keeps the lines in file order.
    p.line = "/*/*[self::cac:InvoiceLine or self::cac:CreditNoteLine]/";
    p.lineId = "cbc:ID";
    p.itemName = "cac:Item/cbc:Name";
    p.quantity = "*[self::cbc:InvoicedQuantity or self::cbc:CreditedQuantity]";
    p.unit = "*[self::cbc:InvoicedQuantity or self::cbc:CreditedQuantity]/@unitCode";
    p.lineAmount = "cbc:LineExtensionAmount";
    p.price = "cac:Price/cbc:PriceAmount";
    p.lineCategory = "cac:Item/cac:ClassifiedTaxCategory/cbc:ID";
    p.lineRate = "cac:Item/cac:ClassifiedTaxCategory/cbc:Percent";
    p.allowance = "/*/cac:AllowanceCharge[cbc:ChargeIndicator='false']/cbc:Amount";
    p.allowanceReason =
        "/*/cac:AllowanceCharge[cbc:ChargeIndicator='false']/cbc:AllowanceChargeReason";
    p.allowanceCategory = "/*/cac:AllowanceCharge[cbc:ChargeIndicator='false']/cac:TaxCategory/"
                          "cbc:ID";
    p.charge = "/*/cac:AllowanceCharge[cbc:ChargeIndicator='true']/cbc:Amount";
    p.breakdown = "/*/cac:TaxTotal/cac:TaxSubtotal/";
    p.basis = "cbc:TaxableAmount";
    p.tax = "cbc:TaxAmount";
    p.category = "cac:TaxCategory/cbc:ID";
    p.rate = "cac:TaxCategory/cbc:Percent";
    p.exemption = "cac:TaxCategory/cbc:TaxExemptionReason";
    p.lineTotal = sums + "cbc:LineExtensionAmount";
    p.allowanceTotal = sums + "cbc:AllowanceTotalAmount";
    p.chargeTotal = sums + "cbc:ChargeTotalAmount";
    p.taxExclusive = sums + "cbc:TaxExclusiveAmount";
    // Stops at the direct child of TaxTotal. The TaxAmount inside each TaxSubtotal is the tax of
    // one category, which p.tax reads.
    p.taxTotal = "/*/cac:TaxTotal/cbc:TaxAmount";
    p.taxInclusive = sums + "cbc:TaxInclusiveAmount";
    p.paid = sums + "cbc:PrepaidAmount";
    p.rounding = sums + "cbc:PayableRoundingAmount";
    p.payable = sums + "cbc:PayableAmount";
    p.meansCode = "/*/cac:PaymentMeans/cbc:PaymentMeansCode";
    // An attribute of the code here, while CII has an element for this text.
    p.meansText = "/*/cac:PaymentMeans/cbc:PaymentMeansCode/@name";
    p.paymentReference = "/*/cac:PaymentMeans/cbc:PaymentID";
    p.account = "/*/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID";
    p.bic = "/*/cac:PaymentMeans/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cbc:ID";
    return p;
}();

// Turns a stored figure into whole cents by way of its two-decimal text, so 299.97 becomes 29997
// and the totals can be compared exactly, without binary fractions getting in the way.
long long storeCents(double amount) {
    return centsOf(formatTwoDecimals(amount));
}

// An optional amount: absent reads as zero.
long long amountOr0(const XmlReadBack& xml, const std::string& path) {
    const auto texts = xml.all(path);
    // Two nodes would mean the amount was written twice. ASSERT_LE is not possible in a function
    // that returns a value, so the failure is recorded and the first node is still used.
    EXPECT_LE(texts.size(), 1u) << path;
    return texts.empty() ? 0 : centsOf(texts.front());
}

// Gives a stored date the form the syntax uses: for CII, 2024-04-04 becomes 20240404 by taking
// year, month and day from positions 0, 5 and 8. It needs the full ISO form, as substr throws on a
// text shorter than eight characters.
std::string dateAs(const TermPaths& p, const std::string& isoDate) {
    if (!p.compactDates)
        return isoDate;
    return isoDate.substr(0, 4) + isoDate.substr(5, 2) + isoDate.substr(8, 2);
}

// Runs for each pair of an export case and a syntax; paths() picks the table that belongs to the
// syntax of the pair.
class ReadBack : public EInvoiceFixture,
                 public ::testing::WithParamInterface<std::tuple<ExportCase, einvoice::Syntax>> {
protected:
    const TermPaths& paths() const {
        return std::get<1>(GetParam()) == einvoice::Syntax::Cii ? cii : ubl;
    }
};

// Stores the case, makes the XML in memory and then loads the document from the store again. The
// terms are compared with that stored record and not with the case, so whatever the store
// computes, such as number, tax and total, is covered too.
TEST_P(ReadBack, EveryWrittenTermIsTheStoredOne) {
    const auto& [c, syntax] = GetParam();
    einvoice::ExportOptions options = c.options;
    options.syntax = syntax;
    const std::int64_t id = addDocument(c.document);
    const auto result = einvoice::makeEInvoice(store(), id, options);
    ASSERT_TRUE(result.ok()) << result.message();
    const XmlReadBack xml(result.xml);
    const TermPaths& p = paths();

    const EInvoiceSource source = store().get_einvoice_source(id);
    // Ends the test here if either is absent, since both are dereferenced next.
    ASSERT_TRUE(source.document && source.document->buyer);
    const auto& doc = *source.document;
    const auto& buyer = *doc.buyer;
    const bool credit = options.credit_note.has_value();

    // The document
    EXPECT_EQ(xml.rootName(), syntax == einvoice::Syntax::Cii ? "CrossIndustryInvoice"
                              : credit                        ? "CreditNote"
                                                              : "Invoice");
    EXPECT_EQ(xml.one(p.number), doc.invoice_number);
    // The standard's type codes: 380 is a commercial invoice, 381 a credit note.
    EXPECT_EQ(xml.one(p.type), credit ? "381" : "380");
    EXPECT_EQ(xml.one(p.issueDate), dateAs(p, doc.date_created));
    EXPECT_EQ(xml.one(p.currency), source.seller.currency_code);
    // Compares just the beginning, because Peppol and XRechnung append their own identifiers to
    // that of EN 16931.
    EXPECT_THAT(xml.one(p.customization), ::testing::StartsWith("urn:cen.eu:en16931:2017"));
    // A term that was not given must be absent altogether, not written as an empty element. The
    // due date, the payment terms and the credited invoice below follow the same rule.
    if (options.buyer_reference.empty())
        EXPECT_THAT(xml.all(p.buyerReference), IsEmpty());
    else
        EXPECT_EQ(xml.one(p.buyerReference), options.buyer_reference);
    if (options.due_date)
        EXPECT_EQ(xml.one(p.dueDate), dateAs(p, *options.due_date));
    else
        EXPECT_THAT(xml.all(p.dueDate), IsEmpty());
    if (options.payment_terms.empty())
        EXPECT_THAT(xml.all(p.terms), IsEmpty());
    else
        EXPECT_EQ(xml.one(p.terms), options.payment_terms);
    if (credit) {
        EXPECT_EQ(xml.one(p.preceding), options.credit_note->invoice_number);
        EXPECT_EQ(xml.one(p.precedingDate), dateAs(p, options.credit_note->invoice_date));
    } else {
        EXPECT_THAT(xml.all(p.preceding), IsEmpty());
    }

    // The seller, from the settings
    const SellerDetails& seller = source.seller;
    EXPECT_EQ(xml.one(p.seller + p.name), seller.name);
    // A VAT number starts with its country, which the setting leaves out: P051234567X is written
    // as KEP051234567X. The literal KE has to match the country in the fixture's settings.
    EXPECT_EQ(xml.one(p.seller + p.vatId), "KE" + seller.tax_number);
    // The e-mail is written twice, here as the electronic address and further down as the
    // contact's.
    EXPECT_EQ(xml.one(p.seller + p.endpoint), seller.email);
    EXPECT_EQ(xml.one(p.seller + p.street), seller.postal.street);
    EXPECT_EQ(xml.one(p.seller + p.city), seller.postal.city);
    EXPECT_EQ(xml.one(p.seller + p.postCode), seller.postal.post_code);
    EXPECT_EQ(xml.one(p.seller + p.country), seller.postal.country);
    EXPECT_EQ(xml.one(p.seller + p.phone), seller.phone);
    EXPECT_EQ(xml.one(p.seller + p.email), seller.email);

    // The buyer, from the customer
    EXPECT_EQ(xml.one(p.buyer + p.name), buyer.name);
    // The store keeps the PIN encrypted, so it is decrypted for the comparison: A123456789B
    // appears as KEA123456789B. A customer without a PIN must get no VAT number at all, not a bare
    // KE.
    if (c.document.buyer_tax_pin)
        EXPECT_EQ(xml.one(p.buyer + p.vatId), "KE" + *store().decrypt_data(buyer.tax_pin));
    else
        EXPECT_THAT(xml.all(p.buyer + p.vatId), IsEmpty());
    EXPECT_EQ(xml.one(p.buyer + p.endpoint), buyer.email);
    EXPECT_EQ(xml.one(p.buyer + p.street), buyer.postal.street);
    EXPECT_EQ(xml.one(p.buyer + p.city), buyer.postal.city);
    EXPECT_EQ(xml.one(p.buyer + p.postCode), buyer.postal.post_code);
    EXPECT_EQ(xml.one(p.buyer + p.country), buyer.postal.country);
    EXPECT_EQ(xml.one(p.buyer + p.phone), buyer.phone);
    EXPECT_EQ(xml.one(p.buyer + p.email), buyer.email);

    // The lines, in the stored order
    const std::string category = doc.tax_rate > 0                                  ? "S"
                                 : options.zero_rate == einvoice::ZeroRate::Exempt ? "E"
                                                                                   : "Z";
    // The lists that follow run in parallel: entry i of each belongs to line i, provided that each
    // line writes all of these terms. The count is asserted first because the loop goes by the
    // stored items.
    const auto ids = xml.all(p.line + p.lineId);
    ASSERT_EQ(ids.size(), doc.items.size());
    const auto names = xml.all(p.line + p.itemName);
    const auto quantities = xml.all(p.line + p.quantity);
    const auto units = xml.all(p.line + p.unit);
    const auto amounts = xml.all(p.line + p.lineAmount);
    const auto prices = xml.all(p.line + p.price);
    const auto categories = xml.all(p.line + p.lineCategory);
    const auto rates = xml.all(p.line + p.lineRate);
    long long lineSum = 0;
    for (std::size_t i = 0; i < doc.items.size(); ++i) {
        const auto& item = doc.items[i];
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(ids.at(i), std::to_string(i + 1));
        EXPECT_EQ(names.at(i), item.product_name);
        // Compared as numbers, so trailing zeros don't matter, but exactly: a quantity of 0.333
        // must parse back to the same double and may not be shortened on the way.
        EXPECT_EQ(std::stod(quantities.at(i)), item.quantity);
        EXPECT_EQ(units.at(i), item.unit);
        EXPECT_EQ(std::stod(prices.at(i)), item.unit_price);
        // A line may be off by a cent so that the lines add up to the subtotal. In
        // FractionalQuantities the exact totals 4.995, 3375, 2.331 and 0.12375 make 3382.45; if
        // the first were cut to 4.99, the rounded lines would give 3382.44.
        EXPECT_LE(std::abs(centsOf(amounts.at(i)) - item.total_price * 100), 1.0);
        // S is the standard rate, E exempt and Z zero rated. A rate above 0 gives S whatever
        // zero_rate says.
        EXPECT_EQ(categories.at(i), category);
        EXPECT_EQ(std::stod(rates.at(i)), doc.tax_rate);
        lineSum += centsOf(amounts.at(i));
    }

    // The totals: the store's, to the cent
    EXPECT_EQ(lineSum, storeCents(doc.subtotal));
    EXPECT_EQ(centsOf(xml.one(p.lineTotal)), storeCents(doc.subtotal));
    EXPECT_EQ(centsOf(xml.one(p.taxTotal)), storeCents(doc.tax_amount));
    // The discount comes off after tax, so it must not lower the taxed amount, and on a taxed
    // document it gets the exempt category E. In the Discount case the subtotal is 17999.99, the
    // tax 2880.00 and the discount 150.50, which leaves 20729.49.
    if (doc.discount > 0) {
        EXPECT_EQ(centsOf(xml.one(p.allowance)), storeCents(doc.discount));
        EXPECT_EQ(xml.one(p.allowanceReason), "Discount");
        EXPECT_EQ(xml.one(p.allowanceCategory), doc.tax_rate > 0 ? "E" : category);
    } else {
        EXPECT_THAT(xml.all(p.allowance), IsEmpty());
    }
    // The amount of a charge is positive, hence the changed sign: a discount of -25 is written as
    // a charge of 25.00.
    if (doc.discount < 0)
        EXPECT_EQ(centsOf(xml.one(p.charge)), storeCents(-doc.discount));
    else
        EXPECT_THAT(xml.all(p.charge), IsEmpty());
    // Unlike the single amounts above, these totals may be left out or written as zero; amountOr0
    // accepts both.
    EXPECT_EQ(amountOr0(xml, p.allowanceTotal), doc.discount > 0 ? storeCents(doc.discount) : 0);
    EXPECT_EQ(amountOr0(xml, p.chargeTotal), doc.discount < 0 ? storeCents(-doc.discount) : 0);
    // Subtracting suits both signs: the Surcharge case gives 500.00 - (-25.00) = 525.00.
    EXPECT_EQ(centsOf(xml.one(p.taxExclusive)),
              storeCents(doc.subtotal) - storeCents(doc.discount));
    EXPECT_EQ(centsOf(xml.one(p.taxInclusive)),
              centsOf(xml.one(p.taxExclusive)) + storeCents(doc.tax_amount));
    // Status Paid counts as paid in full, any other as nothing paid. In PaidInvoice 299.97 plus
    // 48.00 tax makes 347.97, all of it prepaid, and the payable amount is 0.
    const long long paid = doc.status == "Paid" ? storeCents(doc.total_amount) : 0;
    EXPECT_EQ(amountOr0(xml, p.paid), paid);
    // The tax-inclusive amount adds parts that are already rounded and can miss the rounded total
    // by a cent. A subtotal of 10.024 at 16 percent would give 10.02 + 1.60 = 11.62, but 11.62784
    // in full, so 11.63; the rounding amount supplies the missing 0.01.
    EXPECT_EQ(centsOf(xml.one(p.taxInclusive)) + amountOr0(xml, p.rounding),
              storeCents(doc.total_amount));
    EXPECT_EQ(centsOf(xml.one(p.payable)), storeCents(doc.total_amount) - paid);

    // The VAT breakdown: the lines' category with the stored tax; a discount after tax in a
    // category of its own
    const auto categoriesBroken = xml.all(p.breakdown + p.category);
    const auto bases = xml.all(p.breakdown + p.basis);
    const auto taxes = xml.all(p.breakdown + p.tax);
    const auto breakdownRates = xml.all(p.breakdown + p.rate);
    // The entries are indexed from here on, so an empty breakdown has to end the test.
    ASSERT_FALSE(categoriesBroken.empty());
    EXPECT_EQ(categoriesBroken[0], category);
    EXPECT_EQ(std::stod(breakdownRates[0]), doc.tax_rate);
    EXPECT_EQ(centsOf(taxes[0]), storeCents(doc.tax_amount));
    // A taxed document with a discount or surcharge needs two entries: the lines with the full
    // subtotal, then the adjustment, untaxed and with its sign turned. The bases are 17999.99 and
    // -150.50 in the Discount case, 500.00 and 25.00 in the Surcharge case.
    if (doc.tax_rate > 0 && doc.discount != 0) {
        EXPECT_THAT(categoriesBroken, ElementsAre(category, "E"));
        EXPECT_EQ(centsOf(bases[0]), storeCents(doc.subtotal));
        EXPECT_EQ(centsOf(bases[1]), -storeCents(doc.discount));
        EXPECT_EQ(centsOf(taxes[1]), 0);
        EXPECT_THAT(xml.one(p.breakdown + p.exemption), ::testing::HasSubstr("Discount"));
    } else {
        // Without tax the discount shares the lines' category and lowers its one base:
        // DiscountWithoutTax gives 1350.00 - 50.00 = 1300.00. A taxed document gets here when its
        // discount is 0, and then nothing is taken off.
        EXPECT_THAT(categoriesBroken, ElementsAre(category));
        EXPECT_EQ(centsOf(bases[0]), storeCents(doc.subtotal) - storeCents(doc.discount));
        // An exempt entry must give its reason, while entries in S and Z must not have one.
        if (category == "E")
            EXPECT_EQ(xml.one(p.breakdown + p.exemption), options.exemption_reason);
        else
            EXPECT_THAT(xml.all(p.breakdown + p.exemption), IsEmpty());
    }

    // The payment instructions, from the settings
    EXPECT_EQ(xml.one(p.meansCode), "30");
    EXPECT_EQ(xml.one(p.meansText), seller.bank_name);
    // The invoice number doubles as the payment reference, so that a transfer can be matched to
    // its invoice.
    EXPECT_EQ(xml.one(p.paymentReference), doc.invoice_number);
    // The setting holds the IBAN in groups of four, and the file must have it without the spaces.
    EXPECT_EQ(xml.one(p.account), "DE89370400440532013000");
    EXPECT_EQ(xml.one(p.bic), seller.bic);
}

// Crosses each case with both syntaxes. The test names join the two, as in OneItemCii and
// OneItemUbl, so they stay unique as long as the case names are.
INSTANTIATE_TEST_SUITE_P(AllCases, ReadBack,
                         ::testing::Combine(::testing::ValuesIn(exportCases()),
                                            ::testing::Values(einvoice::Syntax::Cii,
                                                              einvoice::Syntax::Ubl)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    syntaxName(std::get<1>(info.param));
                         });

} // namespace
} // namespace corvanta::testing
