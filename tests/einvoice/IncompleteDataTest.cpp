// Each field the standard requires, missing in turn: the export names it in the shop
// owner's words, with where to fill it in, and writes nothing.

#include "EInvoiceFixture.h"

#include "support/FileContents.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>

namespace corvanta::testing {
namespace {

using einvoice::ExportOptions;
using einvoice::Field;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the case changes: the store before the document is made, the document, the options.
struct Breakage {
    // These refer to the test body's own locals and store, so whatever breakIt changes is what
    // gets stored and exported. They must not be kept beyond the call.
    DatabaseManager& store;
    DocumentSpec& document;
    ExportOptions& options;
    PostalAddress& buyerAddress;
    std::string& type;
};

// One way to make the data incomplete. The test expects exactly one problem, so a case must break
// a single field and leave the rest valid.
struct IncompleteCase {
    std::string name;
    Field field;
    std::string words; // what the message says and where it sends the user
    std::function<void(Breakage&)> breakIt;
    // Damage that can be done once the document is stored, such as deleting its customer. Where it
    // is left empty the test skips it, since calling an empty std::function throws.
    std::function<void(DatabaseManager&, std::int64_t document)> afterwards = {};
};

void setting(DatabaseManager& store, const char* key, const std::string& value) {
    store.save_setting(key, value);
}

// A buyer reference turns the export into an XRechnung, which also asks for cities, post codes,
// the seller's phone and e-mail, and a bank account. It also limits the case to CII in the test
// below.
ExportOptions xrechnung(ExportOptions options) {
    options.buyer_reference = "04011000-12345-03";
    return options;
}

// The document numbers in the expected words follow from the fixed clock and the empty store: the
// first invoice of March 2024 is INV-202403-0001 and the first quotation QUO-202403-0001.
const std::vector<IncompleteCase>& incompleteCases() {
    static const std::vector<IncompleteCase> cases = {
        {"SellerName", Field::SellerName,
         "company name is missing. Fill in \"Company Name\" on the Settings page under Company "
         "Information",
         [](Breakage& b) {
             setting(b.store, "company_name", "");
         }},
        {"SellerTaxNumber", Field::SellerTaxNumber,
         "VAT or tax number (the KRA PIN in Kenya) is missing. Fill in \"VAT / Tax Number\" on "
         "the Settings page",
         [](Breakage& b) {
             // Blanks alone count as missing.
             setting(b.store, einvoice_keys::taxNumber, "  ");
         }},
        {"SellerCountry", Field::SellerCountry,
         "\"Kenya\" is not a two-letter country code such as KE. Correct \"Country Code\" on the "
         "Settings page",
         [](Breakage& b) {
             // A value that is present but no code is quoted back to the user, not reported as
             // missing.
             setting(b.store, einvoice_keys::country, "Kenya");
         }},
        {"CurrencyCode", Field::CurrencyCode,
         "\"KSh\" is not a three-letter code such as KES. Correct \"Currency Code\" on the "
         "Settings page",
         [](Breakage& b) {
             setting(b.store, einvoice_keys::currencyCode, "KSh");
         }},
        {"BuyerCountry", Field::BuyerCountry,
         "Customer Pwani Traders has no country (a two-letter code such as KE). Fill in the "
         "customer's address when the export asks for it",
         [](Breakage& b) {
             // Takes effect because the customer is added after breakIt has run.
             b.buyerAddress.country = "";
         }},
        {"BuyerCountryNotACode", Field::BuyerCountry,
         "has the country \"Tanzania\", which is not a two-letter code such as KE",
         [](Breakage& b) {
             b.buyerAddress.country = "Tanzania";
         }},
        {"BuyerGone", Field::Buyer, "The customer of INV-202403-0001 no longer exists",
         [](Breakage&) {},
         [](DatabaseManager& store, std::int64_t) {
             // Has to wait until the invoice exists, so that the document outlives its buyer.
             store.cursor().execute("DELETE FROM customers");
             store.conn().commit();
         }},
        {"BuyerTaxPinUnreadable", Field::BuyerTaxPin,
         "has a tax PIN that cannot be read with this computer's key", [](Breakage&) {},
         [](DatabaseManager& store, std::int64_t) {
             // Text that is no valid token cannot be decrypted. This differs from a customer
             // without any PIN, who may be exported, as the CustomerWithoutTaxNumber case shows.
             store.cursor().execute("UPDATE customers SET tax_pin = 'not-a-token'");
             store.conn().commit();
         }},
        {"NoItems", Field::Items, "INV-202403-0001 has no items",
         [](Breakage& b) {
             // The total is then 0 and not below it, so the missing items are the one problem.
             b.document.items.clear();
         }},
        {"ItemName", Field::ItemName, "Item 1 of INV-202403-0001 has no name",
         [](Breakage& b) {
             b.document.items[0].name = " ";
         }},
        {"ItemUnit", Field::ItemUnit,
         "has the unit \"PCS\", which is not a unit code such as C62 (piece)",
         [](Breakage& b) {
             b.document.items[0].unit = "PCS";
         }},
        {"NotAnInvoice", Field::DocumentType,
         "QUO-202403-0001 is a Quotation: only invoices can be sent as e-invoices",
         [](Breakage& b) {
             b.type = "Quotation";
         }},
        {"NegativeTaxRate", Field::TaxRate, "The tax rate of INV-202403-0001 is below zero",
         [](Breakage& b) {
             // The total stays positive, 100 - 16 = 84, so the rate is the one problem.
             b.document.tax_rate = -16;
         }},
        {"NegativeTotal", Field::Total, "is below zero: an e-invoice asks for a payment",
         [](Breakage& b) {
             // 100 plus 16 tax less 1000 gives -884.
             b.document.discount = 1000;
         }},
        {"ExemptionReason", Field::ExemptionReason,
         "Say why INV-202403-0001 is exempt from VAT: type the reason",
         [](Breakage& b) {
             // Zero rated or exempt is a choice for a tax rate of 0, so the rate has to change as
             // well before the missing reason matters.
             b.document.tax_rate = 0;
             b.options.zero_rate = einvoice::ZeroRate::Exempt;
         }},
        {"CreditedInvoice", Field::CreditedInvoice,
         "Name the invoice that this credit note corrects",
         [](Breakage& b) {
             // A blank number counts as none, and the empty date beside it must not add a second
             // problem.
             b.options.credit_note = einvoice::CreditedInvoice{" ", ""};
         }},
        {"DueDate", Field::DueDate, "The due date \"2024-02-30\" is not a date",
         [](Breakage& b) {
             // Well formed, but February 2024 ends on the 29th, so a check of the pattern alone
             // would let it through.
             b.options.due_date = "2024-02-30";
         }},
        {"XRechnungSellerCity", Field::SellerCity,
         "An XRechnung (an invoice with a buyer reference) needs your city",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             setting(b.store, einvoice_keys::city, "");
         }},
        {"XRechnungSellerPostCode", Field::SellerPostCode, "needs your post code",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             setting(b.store, einvoice_keys::postCode, "");
         }},
        {"XRechnungSellerPhone", Field::SellerPhone, "needs your phone number",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             setting(b.store, "company_phone", "");
         }},
        {"XRechnungSellerEmail", Field::SellerEmail, "needs your e-mail address",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             setting(b.store, "company_email", "");
         }},
        {"XRechnungBankAccount", Field::BankAccount,
         "needs your bank account: the IBAN, or the account number and the bank's name. Fill in "
         "\"IBAN\" or \"Account Number\" on the Settings page",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             // The fixture sets a bank name but no account number, so without the IBAN neither
             // accepted form of bank account is left.
             setting(b.store, einvoice_keys::iban, "");
         }},
        {"XRechnungBuyerCity", Field::BuyerCity, "Customer Pwani Traders has no city",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             b.buyerAddress.city = "";
         }},
        {"XRechnungBuyerPostCode", Field::BuyerPostCode,
         "Customer Pwani Traders has no post code. Fill in the customer's address",
         [](Breakage& b) {
             b.options = xrechnung(b.options);
             b.buyerAddress.post_code = "";
         }},
    };
    return cases;
}

void PrintTo(const IncompleteCase& c, std::ostream* os) {
    *os << c.name;
}

class IncompleteData : public EInvoiceFixture,
                       public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(IncompleteData, NamesTheMissingFieldAndWritesNothing) {
    const IncompleteCase& c = GetParam();
    DocumentSpec document{{{"Widget", 2, 50, 100}}, 16, 0};
    ExportOptions options;
    options.payment_terms = "Payable within 30 days";
    PostalAddress buyerAddress{"Kenyatta Road 5", "Mombasa", "80100", "KE"};
    std::string type = "Invoice";
    Breakage breakage{store(), document, options, buyerAddress, type};
    // Must come before addCustomer and addDocument, which store what it has changed.
    c.breakIt(breakage);
    const std::int64_t id = addDocument(document, addCustomer(true, buyerAddress), type);
    if (c.afterwards)
        c.afterwards(store(), id);

    for (const auto syntax : {einvoice::Syntax::Cii, einvoice::Syntax::Ubl}) {
        // The German rules of an XRechnung apply to CII only; UBL stays Peppol's.
        if (syntax == einvoice::Syntax::Ubl && !options.buyer_reference.empty())
            continue;
        options.syntax = syntax;
        const auto path = dir / "export.xml";
        // Written anew for each syntax, so that a refused export that truncates or replaces an
        // existing file is noticed below.
        std::ofstream(path) << "the earlier file";
        const auto result = einvoice::exportEInvoice(store(), id, options, path);
        // With a single matcher, ElementsAre also fails on a second problem: one gap may not set
        // off follow-up complaints.
        EXPECT_THAT(result.problems,
                    ElementsAre(::testing::Field(&einvoice::Problem::field, c.field)));
        EXPECT_THAT(result.message(), HasSubstr(c.words));
        EXPECT_TRUE(result.xml.empty());
        EXPECT_EQ(readFile(path), "the earlier file");
        // A third entry in the directory would mean that the refused export left a file behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
            << "only the database and the earlier file";
    }
}

INSTANTIATE_TEST_SUITE_P(EachRequiredField, IncompleteData, ::testing::ValuesIn(incompleteCases()),
                         [](const auto& info) { return info.param.name; });

// Three gaps come back from one export, so the user need not try again after each. ElementsAre
// also fixes their order, the seller's before the buyer's. The customer's empty address costs just
// the country, because street, city and post code are not demanded without a buyer reference.
TEST_F(EInvoiceFixture, AllMissingFieldsAreNamedAtOnce) {
    store().save_settings({{"company_name", ""}, {einvoice_keys::taxNumber, ""}});
    const auto id = addDocument({{{"Widget", 1, 100, 100}}, 16, 0}, addCustomer(true, {}));
    const auto result = einvoice::makeEInvoice(store(), id, {});
    EXPECT_THAT(result.problems,
                ElementsAre(::testing::Field(&einvoice::Problem::field, Field::SellerName),
                            ::testing::Field(&einvoice::Problem::field, Field::SellerTaxNumber),
                            ::testing::Field(&einvoice::Problem::field, Field::BuyerCountry)));
}

// The store is new and holds no documents, so id 42 stands for a deleted one.
TEST_F(EInvoiceFixture, ADocumentThatIsGoneIsNamed) {
    const auto result = einvoice::makeEInvoice(store(), 42, {});
    EXPECT_THAT(result.problems,
                ElementsAre(::testing::Field(&einvoice::Problem::field, Field::Document)));
}

} // namespace
} // namespace corvanta::testing
