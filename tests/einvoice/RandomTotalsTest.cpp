// 1,000 random documents: the totals each file states, summed from its own lines, are the
// store's to the cent, and the totals rules BR-CO-10 to BR-CO-16 hold exactly.

#include "EInvoiceFixture.h"
#include "XmlReadBack.h"

#include "common/Formatting.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>
#include <random>

namespace corvanta::testing {
namespace {

// Rounds to two decimals with the application's own formatter and then counts whole cents, so the
// comparisons are between integers; 12.5 gives 1250.
long long storeCents(double amount) {
    return centsOf(formatTwoDecimals(amount));
}

// Adds up the nodes the path finds, in whole cents. No match gives 0, which suits amounts a file
// may leave out, such as a charge total.
long long sum(const XmlReadBack& xml, const std::string& path) {
    long long total = 0;
    for (const auto& text : xml.all(path))
        total += centsOf(text);
    return total;
}

// Halves round away from zero. rounded(2.3456, 3) goes through 2345.6 to 2346 and gives 2.346.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Draws a document of 1 to 12 lines that the exporter has to accept. The draws share one
// generator, so adding or removing one changes the documents that follow.
DocumentSpec randomDocument(std::mt19937& random) {
    std::uniform_int_distribution<int> itemCount(1, 12);
    std::uniform_int_distribution<int> choice(0, 9);
    std::uniform_real_distribution<double> fraction(0.001, 50);
    std::uniform_real_distribution<double> price(0.01, 10000);
    DocumentSpec doc;
    const int count = itemCount(random);
    for (int i = 0; i < count; ++i) {
        // Half of the quantities are whole numbers from 1 to 10; the others lie between 0.001 and
        // 50 with up to three decimals. The second choice is a new draw, not the one just tested.
        const double qty = choice(random) < 5 ? choice(random) + 1 : rounded(fraction(random), 3);
        const double unitPrice = rounded(price(random), choice(random) < 8 ? 2 : 4);
        // The line total keeps its decimals, so rounded lines can drift from the rounded subtotal:
        // three lines of 0.334 round to 0.33 each, 0.99 together, while their sum of 1.002 rounds
        // to 1.00. The exporter has to even this out.
        doc.items.push_back({"Item " + std::to_string(i + 1), qty, unitPrice, qty * unitPrice});
    }
    // One entry for each value of choice, so the array must keep ten. Repeats act as weights: 16
    // comes up four times in ten and 0 twice.
    static constexpr double rates[] = {0, 16, 16, 16, 8, 7.5, 14, 0, 16, 12.25};
    doc.tax_rate = rates[choice(random)];
    const double subtotal =
        std::accumulate(doc.items.begin(), doc.items.end(), 0.0,
                        [](double s, const LineRecord& r) { return s + r.total; });
    // Six documents in ten get a discount. It is at most half the subtotal, which keeps the total
    // from falling below zero, something the exporter refuses.
    if (choice(random) < 6)
        doc.discount =
            rounded(std::uniform_real_distribution<double>(0, 0.5)(random) * subtotal, 2);
    static constexpr const char* statuses[] = {"Unpaid", "Paid", "Partial"};
    // The ten values fall unevenly on the three statuses: 0, 3, 6 and 9 give Unpaid, and the other
    // two get three values each.
    doc.status = statuses[choice(random) % 3];
    return doc;
}

// Where one syntax keeps the amounts that the totals rules compare. Both tables below fill it by
// position, so a new member must be added at the same place in each.
struct SyntaxPaths {
    einvoice::Syntax syntax;
    std::string lines, allowances, charges, breakdownTaxes, lineTotal, allowanceTotal, chargeTotal,
        taxExclusive, taxTotal, taxInclusive, paid, rounding, payable;
};

// LineTotalAmount occurs in each line and again in the header, so the paths name the parent
// element to keep the two apart.
const SyntaxPaths ciiPaths{
    einvoice::Syntax::Cii,
    "//ram:SpecifiedTradeSettlementLineMonetarySummation/ram:LineTotalAmount",
    "//ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='false']/"
    "ram:ActualAmount",
    "//ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='true']/"
    "ram:ActualAmount",
    "//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/ram:CalculatedAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:LineTotalAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:AllowanceTotalAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:ChargeTotalAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:TaxBasisTotalAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:TaxTotalAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:GrandTotalAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:TotalPrepaidAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:RoundingAmount",
    "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:DuePayableAmount"};

// Lines are looked up as InvoiceLine alone, which is enough because no credit notes are generated
// here.
const SyntaxPaths ublPaths{einvoice::Syntax::Ubl,
                           "/*/cac:InvoiceLine/cbc:LineExtensionAmount",
                           "/*/cac:AllowanceCharge[cbc:ChargeIndicator='false']/cbc:Amount",
                           "/*/cac:AllowanceCharge[cbc:ChargeIndicator='true']/cbc:Amount",
                           "/*/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:LineExtensionAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:AllowanceTotalAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:ChargeTotalAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount",
                           "/*/cac:TaxTotal/cbc:TaxAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:PrepaidAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:PayableRoundingAmount",
                           "/*/cac:LegalMonetaryTotal/cbc:PayableAmount"};

TEST_F(EInvoiceFixture, RandomDocumentsTotalTheStoresToTheCent) {
    // The fixed seed repeats the same documents on each run of a build, so a failure can be traced
    // by its document number.
    std::mt19937 random(2024);
    const std::int64_t customer = addCustomer();
    einvoice::ExportOptions options;
    options.payment_terms = "Payable within 14 days";
    for (int n = 0; n < 1000; ++n) {
        const DocumentSpec wanted = randomDocument(random);
        const std::int64_t id = addDocument(wanted, customer);
        // The stored figures are the yardstick for both syntaxes.
        const auto source = store().get_einvoice_source(id);
        const auto& doc = *source.document;
        for (const SyntaxPaths* p : {&ciiPaths, &ublPaths}) {
            SCOPED_TRACE("document " + std::to_string(n) + " in " +
                         (p->syntax == einvoice::Syntax::Cii ? "CII" : "UBL"));
            options.syntax = p->syntax;
            const auto result = einvoice::makeEInvoice(store(), id, options);
            ASSERT_TRUE(result.ok()) << result.message();
            const XmlReadBack xml(result.xml);

            // The file's own sums against the store's figures
            const long long lines = sum(xml, p->lines);
            // Rebuilds the total from its parts: lines of 100.00, a discount of 10.00 and 16.00
            // tax give 10000 - 1000 + 1600 = 10600 cents.
            const long long total = lines - sum(xml, p->allowances) + sum(xml, p->charges) +
                                    sum(xml, p->breakdownTaxes) + sum(xml, p->rounding);
            ASSERT_EQ(lines, storeCents(doc.subtotal));
            // A discount is written as an allowance and a surcharge as a charge, so the difference
            // gives the stored discount with its sign.
            ASSERT_EQ(sum(xml, p->allowances) - sum(xml, p->charges), storeCents(doc.discount));
            ASSERT_EQ(sum(xml, p->taxTotal), storeCents(doc.tax_amount));
            ASSERT_EQ(total, storeCents(doc.total_amount));
            // Holds for each status: what is already paid and what is still due make up the whole.
            ASSERT_EQ(sum(xml, p->payable) + sum(xml, p->paid), storeCents(doc.total_amount));

            // BR-CO-10 to BR-CO-16, exactly
            ASSERT_EQ(sum(xml, p->lineTotal), lines);                        // BR-CO-10
            ASSERT_EQ(sum(xml, p->allowanceTotal), sum(xml, p->allowances)); // BR-CO-11
            ASSERT_EQ(sum(xml, p->chargeTotal), sum(xml, p->charges));       // BR-CO-12
            ASSERT_EQ(sum(xml, p->taxExclusive),
                      lines - sum(xml, p->allowanceTotal) + sum(xml, p->chargeTotal)); // BR-CO-13
            ASSERT_EQ(sum(xml, p->taxTotal), sum(xml, p->breakdownTaxes));             // BR-CO-14
            ASSERT_EQ(sum(xml, p->taxInclusive),
                      sum(xml, p->taxExclusive) + sum(xml, p->taxTotal)); // BR-CO-15
            ASSERT_EQ(sum(xml, p->payable), sum(xml, p->taxInclusive) - sum(xml, p->paid) +
                                                sum(xml, p->rounding)); // BR-CO-16

            // Each line within a cent of its stored total
            const auto amounts = xml.all(p->lines);
            // Relies on the file keeping the stored order of the lines. If the file had fewer,
            // at() would throw and fail the test instead of reading past the end.
            for (std::size_t i = 0; i < doc.items.size(); ++i)
                ASSERT_LE(std::fabs(centsOf(amounts.at(i)) - doc.items[i].total_price * 100), 1.0);
        }
    }
}

} // namespace
} // namespace corvanta::testing
