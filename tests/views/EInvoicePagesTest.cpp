// The e-invoice through the window: the fields on the Settings, Customers and Products pages,
// the unit an item row takes from its product, and the export of a saved invoice.

#include "PageTestFixture.h"

#include "common/PathText.h"
#include "einvoice/UblWriter.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "support/FileContents.h"
#include "support/FixedClock.h"
#include "views/CustomerView.h"
#include "views/InvoiceView.h"
#include "views/ProductView.h"
#include "views/SettingsView.h"

#include <gmock/gmock.h>

#include <QApplication>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace corvanta::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the invoice, settings, customer and product pages against a store and checks what ends up
// in the store, in the written files and in the messages shown. Each test first puts its rows in
// the store and queues the answers for file choices, file types and yes/no questions in services.
// An EntryDialog::ScopedResponder then fills in whichever entry dialog the action opens while it
// is in scope. List tests build their page after the documents exist and look for its buttons
// there, while other tests call the page's export method with a document id.
class EInvoicePagesTest : public PageTest {
protected:
    // Country and currency are left out: exports succeed without them, and the settings page shows
    // KE and KES before anything is entered.
    void completeSeller() {
        store().save_settings({{"company_name", "Duka Bora Ltd"},
                               {"company_email", "sales@dukabora.co.ke"},
                               {einvoice_keys::taxNumber, "P051234567X"},
                               {einvoice_keys::street, "Moi Avenue 12"},
                               {einvoice_keys::city, "Nairobi"}});
    }

    // The default address is complete, so a test about a missing address or country passes its
    // own. The id has to be read straight after the insert, before another one replaces lastrowid.
    std::int64_t addCustomer(PostalAddress postal = {"Road 5", "Mombasa", "80100", "KE"}) {
        store().add_customer("Ada", "0700", "ada@example.com", "Road 5", std::nullopt, postal);
        return store().cursor().lastrowid();
    }

    // One line of 2 x 1500 = 3000 in unit HUR. The id is read back as that of the latest document,
    // so it is right only while nothing newer exists. A tax of 0 is what brings up the question
    // for an exemption reason.
    std::int64_t addDocument(std::int64_t customer, const std::string& type = "Invoice",
                             double tax = 16) {
        store().create_document(customer, {{"Consulting", 2, 1500, 3000, "HUR"}}, tax, 0, type);
        return store().get_latest_documents(1).at(0).id;
    }

    // The e-invoice button of the saved list's first row, if it has one.
    static Button* einvoiceButton(const InvoiceView& page) {
        for (Button* button : page.list_body()->findChildren<Button*>())
            if (button->toolTip() == "🧾 E-Invoice (XML)")
                return button;
        // Null is a result tests rely on: it shows that a list of quotations offers no export.
        return nullptr;
    }

    // Fixes the year and month that go into document numbers, such as INV-202403-0001.
    FixedClock clock_{{2024, 3, 5, 14, 7, 9}};
};

// The names of the files a PDF carries, one a line, as pdfdetach lists them.
std::string attachedFiles(const std::filesystem::path& pdf) {
    std::string listed;
    // The single quotes keep the shell from splitting a path that contains spaces.
    const std::string command = "pdfdetach -list '" + utf8Text(pdf) + "'";
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
            listed.append(buffer.data(), read);
        pclose(pipe);
    }
    std::string names;
    // Takes the text from each ": " to the end of its line. For "1: factur-x.xml" the separator is
    // at 1 and the newline at 15, so 15 - 1 - 2 = 12 characters from position 3 give the name. A
    // listing without ": " gives an empty string.
    for (std::size_t at = listed.find(": "); at != std::string::npos;
         at = listed.find(": ", at + 1))
        names += listed.substr(at + 2, listed.find('\n', at) - at - 2) + "\n";
    return names;
}

// An invoice whose e-invoice can be made carries it in its PDF; one whose data is missing is
// printed all the same, and the user is told what the e-invoice lacks.
TEST_F(EInvoicePagesTest, AnInvoicesPdfCarriesItsEInvoiceOrSaysWhyNot) {
    if (std::system("command -v pdfdetach >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdfdetach (poppler-utils) is not installed";
    // The seller's settings are still empty here, which is what keeps the e-invoice out of the
    // first PDF.
    addDocument(addCustomer());
    auto page = build<InvoiceView>();
    const auto without = dir / "without.pdf";
    services.fileAnswers = {without};
    page->download_pdf();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_THAT(shown()[0], HasSubstr("\n\nThe PDF carries no e-invoice data:\nYour company name "
                                      "is missing."));
    EXPECT_TRUE(std::filesystem::exists(without));
    EXPECT_EQ(attachedFiles(without), "");

    // The page built earlier is used again, so the second download passes only if the seller's
    // details are read at download time and not kept from when the page was built.
    completeSeller();
    // Emptied so that the next check can compare the whole list of messages and so prove that no
    // remark about missing data follows the success text.
    services.messages.clear();
    const auto with = dir / "with.pdf";
    services.fileAnswers = {with};
    page->download_pdf();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"info|Success|Invoice saved to:\n" + utf8Text(with)});
    EXPECT_EQ(attachedFiles(with), "factur-x.xml\n");
}

// Both files end in .xml, so the syntax can only come from the type picked in the dialog, not from
// the file name.
TEST_F(EInvoicePagesTest, AnInvoiceRowExportsInTheSyntaxPickedInTheSaveDialog) {
    completeSeller();
    addDocument(addCustomer());
    auto page = build<InvoiceView>();
    const auto ubl = dir / "invoice-ubl.xml";
    const auto cii = dir / "invoice-cii.xml";
    services.fileAnswers = {ubl, cii};
    // Indexes into the dialog's file types, used in step with fileAnswers: the first export takes
    // type 1, UBL, and the second type 0, CII.
    services.fileTypeAnswers = {1, 0};
    // The third value is the due date, 30 days after the fixed 5 March, and is looked for below as
    // the UBL DueDate.
    EntryDialog::ScopedResponder answer(typing({"", "Payable within 30 days", "2024-04-04"}));

    ASSERT_NE(einvoiceButton(*page), nullptr);
    // The button is looked up anew for each click, so no pointer has to outlive an export.
    einvoiceButton(*page)->click();
    einvoiceButton(*page)->click();

    ASSERT_EQ(services.dialogs.size(), 2u);
    const FileDialogOptions& asked = services.dialogs[0].options;
    EXPECT_EQ(asked.title, "Save E-Invoice");
    EXPECT_EQ(asked.initialFileName, "INV-202403-0001.xml");
    ASSERT_EQ(asked.fileTypes.size(), 2u);
    EXPECT_THAT(asked.fileTypes[0].description, StartsWith("CII"));
    EXPECT_THAT(asked.fileTypes[1].description, StartsWith("UBL"));
    EXPECT_THAT(readFile(ubl),
                HasSubstr(std::string("<Invoice xmlns=\"") + einvoice::ubl_namespace::INVOICE));
    EXPECT_THAT(readFile(ubl), HasSubstr("<cbc:DueDate>2024-04-04</cbc:DueDate>"));
    EXPECT_THAT(readFile(ubl), HasSubstr("unitCode=\"HUR\""));
    EXPECT_THAT(readFile(cii), HasSubstr("<rsm:CrossIndustryInvoice"));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"info|Success|E-invoice saved to:\n" + utf8Text(ubl),
                                        "info|Success|E-invoice saved to:\n" + utf8Text(cii)}));
}

TEST_F(EInvoicePagesTest, AMissingFieldIsNamedBeforeAnyFileIsAskedFor) {
    // Only the country is blank, and the seller has no settings at all, so one message has to list
    // faults from both sides.
    addDocument(addCustomer({"Road 5", "Mombasa", "80100", ""}));
    auto page = build<InvoiceView>();
    EntryDialog::ScopedResponder answer(typing({}));
    page->export_einvoice(store().get_latest_documents(1).at(0).id);

    EXPECT_TRUE(services.dialogs.empty());
    // Asked first whether to fill in the address; the default answer is No.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_THAT(shown()[0], StartsWith("question|E-Invoice|"));
    EXPECT_THAT(shown()[1], StartsWith("error|E-Invoice not saved|The e-invoice cannot be made "
                                       "yet:\n\nYour company name is missing."));
    EXPECT_THAT(shown()[1], HasSubstr("\nYour VAT or tax number (the KRA PIN in Kenya) is "
                                      "missing. Fill in \"VAT / Tax Number\" on the Settings "
                                      "page under Company Information.\n"));
    EXPECT_THAT(shown()[1], HasSubstr("Customer Ada has no country"));
    // Counts the direct entries of the test's directory; a stray export file would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "only the data folder";
}

TEST_F(EInvoicePagesTest, ACustomerWithoutAnAddressGetsOneAndTheExportGoesOn) {
    completeSeller();
    // The empty braces pass a blank PostalAddress; they do not select the default argument.
    const std::int64_t customer = addCustomer({});
    const std::int64_t id = addDocument(customer);
    auto page = build<InvoiceView>();
    const auto file = dir / "invoice.xml";
    services.fileAnswers = {file};
    services.yesNoAnswers = {true};
    // One export opens two entry dialogs, the customer's address and then the e-invoice details,
    // so the responder tells them apart by window title.
    EntryDialog::ScopedResponder answer([](EntryDialog& d) {
        if (d.windowTitle() == "Address of Ada")
            typing({"Road 5", "Mombasa", "80100", "ke"})(d);
        else
            typing({})(d);
    });
    page->export_einvoice(id);

    // The address is stored with the customer, not just used for this export, and the typed "ke"
    // is saved as "KE".
    EXPECT_EQ(store().get_all_customers().at(0).postal,
              (PostalAddress{"Road 5", "Mombasa", "80100", "KE"}));
    EXPECT_THAT(readFile(file), HasSubstr("<ram:CountryID>KE</ram:CountryID>"));
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_THAT(shown()[0], StartsWith("question|E-Invoice|Customer Ada has no country"));
    EXPECT_THAT(shown()[0], HasSubstr("\n\nFill in the customer's address now?"));
    EXPECT_THAT(shown()[1], StartsWith("info|Success|E-invoice saved to:"));
}

TEST_F(EInvoicePagesTest, AnUntaxedInvoiceAsksForTheExemptionReason) {
    completeSeller();
    const std::int64_t id = addDocument(addCustomer(), "Invoice", 0);
    auto page = build<InvoiceView>();
    const auto file = dir / "exempt.xml";
    services.fileAnswers = {file};
    OpenedDialog opened;
    // The title is copied out while the dialog is open and checked after the export has returned.
    EntryDialog::ScopedResponder answer([&opened](EntryDialog& d) {
        opened.title = d.windowTitle();
        // The fourth entry takes the exemption reason.
        d.entries().at(3)->set("Exempt under the VAT Act, First Schedule");
        d.saveButton()->click();
    });
    page->export_einvoice(id);
    EXPECT_EQ(opened.title, "🧾 E-Invoice (XML)");
    EXPECT_THAT(readFile(file), HasSubstr("Exempt under the VAT Act, First Schedule"));
    // E is the VAT category code for exempt from tax, which the zero rate has to lead to.
    EXPECT_THAT(readFile(file), HasSubstr("<ram:CategoryCode>E</ram:CategoryCode>"));
}

TEST_F(EInvoicePagesTest, OnlyInvoiceRowsOfferTheExportAndACancelWritesNothing) {
    completeSeller();
    addDocument(addCustomer(), "Quotation");
    // Built while the quotation is the only document, so a missing button can only be down to its
    // type.
    auto quotations = build<InvoiceView>();
    EXPECT_EQ(einvoiceButton(*quotations), nullptr);

    const std::int64_t id = addDocument(addCustomer());
    auto page = build<InvoiceView>();
    // Cancelling the details dialog ends the export before the save dialog and without a message.
    EntryDialog::ScopedResponder cancel([](EntryDialog& d) { d.cancelButton()->click(); });
    page->export_einvoice(id);
    EXPECT_TRUE(services.dialogs.empty());
    EXPECT_TRUE(shown().empty());
}

TEST_F(EInvoicePagesTest, SettingsShowAndSaveTheSellersDetails) {
    auto page = build<SettingsView>();
    const auto& entries = page->entries();
    // Nothing has been saved yet, so these are the values the page offers by itself.
    EXPECT_EQ(entries.at("Country Code")->get(), "KE");
    EXPECT_EQ(entries.at("Currency Code")->get(), "KES");
    entries.at("VAT / Tax Number")->set("P051234567X");
    entries.at("IBAN")->set("KE00 1234");
    entries.at("Bank Name")->set("Equity Bank");
    page->save_settings();
    EXPECT_EQ(store().get_setting(einvoice_keys::taxNumber), "P051234567X");
    EXPECT_EQ(store().get_setting(einvoice_keys::iban), "KE00 1234");
    EXPECT_EQ(store().get_setting(einvoice_keys::bankName), "Equity Bank");
    // The country was never typed: saving also stores the value the page had filled in.
    EXPECT_EQ(store().get_setting(einvoice_keys::country), "KE");
    for (const char* label : {"Street", "City", "Post Code", "BIC", "Account Number"})
        EXPECT_TRUE(entries.contains(label)) << label;
}

TEST_F(EInvoicePagesTest, ProductsTakeAUnitCodeAndRefuseOtherText) {
    auto page = build<ProductView>();
    {
        // Spaces and lower case are accepted, and " hur " is stored as "HUR". The inner blocks end
        // each responder before the next one is installed.
        EntryDialog::ScopedResponder answer(typing({"Consulting", "", "1500", " hur "}));
        page->add_product();
    }
    {
        EntryDialog::ScopedResponder answer(typing({"Box", "", "5", "PCS"}));
        page->add_product();
    }
    const auto products = store().get_all_products();
    // The refused "Box" must leave no product behind, so only "Consulting" is counted.
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].unit, "HUR");
    EXPECT_THAT(shown().back(), HasSubstr("Unit must be a UN/ECE unit code"));
}

TEST_F(EInvoicePagesTest, CustomersTakeAPostalAddressAndRefuseACountryThatIsNoCode) {
    auto page = build<CustomerView>();
    {
        EntryDialog::ScopedResponder answer(typing(
            {"Pwani", "0711", "a@pwani.co.ke", "Road 5", "", "Road 5", "Mombasa", "80100", "ke"}));
        page->add_customer();
    }
    {
        // All fields but the name and country are blank, yet the message is about the country:
        // "Kenya" is refused where "ke" was accepted.
        EntryDialog::ScopedResponder answer(typing({"Other", "", "", "", "", "", "", "", "Kenya"}));
        page->add_customer();
    }
    const auto customers = store().get_all_customers();
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].postal, (PostalAddress{"Road 5", "Mombasa", "80100", "KE"}));
    EXPECT_THAT(shown().back(), HasSubstr("Country Code must be a two-letter code such as KE"));
}

TEST_F(EInvoicePagesTest, AnItemRowPickedFromTheProductsIsSavedWithItsUnit) {
    addCustomer();
    store().add_product("Consulting", "", 1500, "HUR");
    auto page = build<InvoiceView>();
    // The combo's text for a customer is the name followed by the phone number in brackets.
    page->customer_combo()->set("Ada (0700)");
    page->add_item_row();
    // This reference is used only until the next add_item_row; the second row is fetched from
    // items() again.
    const InvoiceView::ItemRow& row = page->items().back();
    row.combo->set(page->product_keys().at(0));
    row.qty->set("2");
    row.price->set("1500");
    page->add_item_row();
    // This text matches no product, so the row has no unit to take over and is saved with C62.
    page->items().back().combo->set("Typed service");
    page->items().back().qty->set("1");
    page->items().back().price->set("10");
    page->save_invoice();

    const auto source = store().get_einvoice_source(store().get_latest_documents(1).at(0).id);
    ASSERT_TRUE(source.document);
    ASSERT_EQ(source.document->items.size(), 2u);
    EXPECT_EQ(source.document->items[0].unit, "HUR");
    EXPECT_EQ(source.document->items[1].unit, "C62");
}

} // namespace
} // namespace corvanta::testing
