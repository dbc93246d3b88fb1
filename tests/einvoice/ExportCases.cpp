/*
 * Builds the one table of documents that the read-back and judge tests share, so a case added here
 * is checked term by term and against the standard's rules, in both syntaxes. Nearly all entries
 * start from the same payment terms and due date and change what the case is about. The table is
 * built on first use and handed out by reference. Case names end up in test names and file names,
 * so they must be unique and free of spaces and punctuation.
 */
#include "ExportCases.h"

namespace corvanta::testing {

namespace {

einvoice::ExportOptions terms() {
    einvoice::ExportOptions options;
    options.payment_terms = "Payable within 30 days";
    options.due_date = "2024-04-04";
    return options;
}

std::vector<LineRecord> manyItems() {
    std::vector<LineRecord> items;
    for (int i = 1; i <= 25; ++i) {
        // Quantities run from 1 to 4. Item 3, for example, is 4 KGM at 31.5, 126 in total.
        const double price = 10.5 * i;
        items.push_back({"Item " + std::to_string(i), static_cast<double>(i % 4 + 1), price,
                         (i % 4 + 1) * price, i % 3 == 0 ? "KGM" : "C62"});
    }
    return items;
}

std::string longUnicode() {
    std::string text;
    // size() counts UTF-8 bytes, not characters; the text stops after the first whole phrase that
    // reaches 1200 bytes.
    while (text.size() < 1200)
        text += "Ωμέγα 漢字テスト 😀 Ünïcödé & <tags> \"quotes\" 'apostrophes' — ";
    text.pop_back(); // a name ends where its last word does
    return text;
}

} // namespace

const std::vector<ExportCase>& exportCases() {
    static const std::vector<ExportCase> cases = [] {
        std::vector<ExportCase> all;
        all.push_back({"OneItem", {{{"Widget", 1, 100, 100}}, 16, 0}, terms()});
        all.push_back({"ManyItems", {manyItems(), 16, 0}, terms()});
        all.push_back({"FractionalQuantities",
                       {{{"Rope", 1.5, 3.33, 1.5 * 3.33, "MTR"},
                         {"Consulting", 2.25, 1500, 2.25 * 1500, "HUR"},
                         {"Milk", 0.333, 7, 0.333 * 7, "LTR"},
                         {"Flour", 0.125, 0.99, 0.125 * 0.99, "KGM"}},
                        16,
                        0},
                       terms()});
        all.push_back({"Discount",
                       {{{"Chair", 4, 2500, 10000}, {"Table", 1, 7999.99, 7999.99}}, 16, 150.5},
                       terms()});
        all.push_back({"DiscountWithoutTax", {{{"Book", 3, 450, 1350}}, 0, 50}, terms()});
        all.push_back({"TaxZero", {{{"Maize flour", 10, 210, 2100}}, 0, 0}, terms()});
        einvoice::ExportOptions exempt = terms();
        exempt.zero_rate = einvoice::ZeroRate::Exempt;
        exempt.exemption_reason = "Exempt under the VAT Act 2013, First Schedule";
        all.push_back({"TaxZeroExempt", {{{"Tuition", 1, 35000, 35000, "DAY"}}, 0, 20}, exempt});
        all.push_back(
            {"TaxSixteen", {{{"Phone", 2, 14999.5, 29999}, {"Case", 2, 0.5, 1}}, 16, 0}, terms()});
        all.push_back(
            {"LongUnicodeDescription", {{{longUnicode(), 1, 42.42, 42.42}}, 16, 0}, terms()});
        all.push_back({"CustomerWithoutTaxNumber",
                       {{{"Widget", 1, 100, 100}}, 16, 0, "Unpaid", false},
                       terms()});
        einvoice::ExportOptions credit = terms();
        credit.credit_note = einvoice::CreditedInvoice{"INV-202403-0001", "2024-03-01"};
        all.push_back({"CreditNote", {{{"Returned widget", 2, 100, 200}}, 16, 0}, credit});
        // The one case exported with default options instead of terms().
        all.push_back({"PaidInvoice", {{{"Widget", 3, 99.99, 299.97}}, 16, 0, "Paid"}, {}});
        // A negative discount raises the total and is exported as a charge.
        all.push_back({"Surcharge", {{{"Delivery", 1, 500, 500}}, 16, -25}, terms()});
        einvoice::ExportOptions xrechnung = terms();
        xrechnung.buyer_reference = "04011000-12345-03";
        all.push_back({"BuyerReference", {{{"Widget", 1, 100, 100}}, 16, 10}, xrechnung});
        return all;
    }();
    return cases;
}

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name instead
// of its bytes.
void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

std::string syntaxName(einvoice::Syntax syntax) {
    return syntax == einvoice::Syntax::Cii ? "Cii" : "Ubl";
}

} // namespace corvanta::testing
