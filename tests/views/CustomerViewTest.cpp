/*
 * Drives the customer page through its real widgets against a real store, with the dialogs
 * answered by scripted responders. A test usually fills the store, builds the page, clicks or
 * calls one action, then compares three things: the rows in the list, the rows in the store and
 * the messages shown. The failure tests break the store or its key on purpose, and where they do
 * so decides whether building the page or a later action meets the fault.
 */
#include "PageTestFixture.h"

#include <gmock/gmock.h>

#include "database/Transaction.h"
#include "kit/Palette.h"
#include "views/CustomerView.h"

#include <QScrollBar>

#include <filesystem>
#include <fstream>
#include <functional>

namespace corvanta::testing {
namespace {

class CustomerViewTest : public PageTest {
protected:
    // The defaults give a row that reads "Ada|0700|", which the failure tests compare with.
    void addCustomer(const std::string& name, const std::string& phone = "0700",
                     const std::string& email = "") {
        store().add_customer(name, phone, email, "", std::nullopt);
    }
    std::vector<Customer> customers() { return store().get_all_customers(); }
};

TEST_F(CustomerViewTest, ListsEveryCustomerInIdOrderWithNamePhoneAndEmail) {
    addCustomer("Ada", "555-0199", "ada@example.com");
    addCustomer("Ada", "555-0199", "ada@example.com"); // same name and phone: still two rows
    addCustomer("<b>Bob</b>", "", "");
    auto page = build<CustomerView>();
    EXPECT_EQ(listed(*page->scroll_frame()),
              (std::vector<std::string>{"Ada|555-0199|ada@example.com",
                                        "Ada|555-0199|ada@example.com", "<b>Bob</b>||"}));
}

TEST_F(CustomerViewTest, EmptyTableGivesAnEmptyListAndNoMessage) {
    // The store is left empty, so this also shows that having no customers is not reported as an
    // error.
    auto page = build<CustomerView>();
    EXPECT_EQ(page->scroll_frame()->rowCount(), 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(CustomerViewTest, HeaderRowsAndButtonsHaveTheirWidthsAndColours) {
    addCustomer("Ada");
    auto page = build<CustomerView>();
    const Palette& colors = get_current_colors();
    // The columns take their widths where the page has room for them.
    page->resize(1100, 600);
    page->show();
    QCoreApplication::processEvents();

    // Direct children only, because the labels in the header and the rows lie deeper and would
    // match as well.
    auto* title = page->findChild<Label*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "👥 Customer Database");
    EXPECT_EQ(title->font().pointSize(), 24);
    EXPECT_TRUE(title->font().bold());

    std::vector<std::pair<QString, int>> header;
    for (Frame* frame : page->findChildren<Frame*>(Qt::FindDirectChildrenOnly)) {
        // The header frame is told from the page's other direct frames by its fill colour alone.
        if (frame->fillColor() != colors["header_bg"])
            continue;
        EXPECT_EQ(frame->height(), 40);
        for (Label* label : frame->findChildren<Label*>())
            header.emplace_back(label->text(), label->width());
    }
    EXPECT_EQ(header, (std::vector<std::pair<QString, int>>{
                          {"Name", 200}, {"Phone", 150}, {"Email", 200}, {"Actions", 300}}));

    auto* add = page->findChild<Button*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "+ Add Customer");
    EXPECT_EQ(add->fillColor(), colors["accent_green"]);
    EXPECT_EQ(add->textColor(), "#ffffff");

    EXPECT_GE(page->scroll_frame()->minimumHeight(), 300);
    QWidget* row = page->scroll_frame()->row(0);
    EXPECT_EQ(row->height(), 50);
    std::vector<int> cellWidths;
    for (Label* cell : row->findChildren<Label*>())
        cellWidths.push_back(cell->width());
    // Three widths for four columns: the Actions column holds buttons, which are not labels.
    EXPECT_EQ(cellWidths, (std::vector<int>{200, 150, 200}));
    Button* statement = rowButton(*page->scroll_frame(), 0, "📄 Statement");
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->text(), "📄 Statement");
    EXPECT_EQ(statement->width(), 100);
    EXPECT_EQ(statement->fillColor(), colors["accent_blue"]);
    Button* remove = deleteButton(*page->scroll_frame(), 0);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->width(), 80);
    EXPECT_EQ(remove->fillColor(), colors["accent_red"]);
    EXPECT_EQ(remove->textColor(), "#ffffff");
}

TEST_F(CustomerViewTest, CancellingOrClosingTheDialogAddsNothingAndShowsNothing) {
    // Both endings type a name first, so a dialog that saved on its way out would leave a customer
    // behind.
    const std::function<void(EntryDialog&)> endings[] = {
        [](EntryDialog& d) {
            d.entries()[0]->set("Typed but cancelled");
            d.cancelButton()->click();
        },
        [](EntryDialog& d) {
            d.entries()[0]->set("Typed but closed");
            d.close();
        },
    };
    auto page = build<CustomerView>();
    for (const auto& ending : endings) {
        EntryDialog::ScopedResponder answer(ending);
        page->add_customer();
    }
    EXPECT_TRUE(customers().empty());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(page->scroll_frame()->rowCount(), 0);
}

// The first five fields belong to the customer and the last four to the address, nine in all, and
// their order is the order in which typing() fills them.
TEST_F(CustomerViewTest, AddButtonOpensTheDialogWithTheFiveFieldsAndTheAddress) {
    OpenedDialog opened;
    EntryDialog::ScopedResponder answer(noting(opened));
    auto page = build<CustomerView>();
    // The row buttons are not direct children of the page, so this finds the add button.
    page->findChild<Button*>(QString(), Qt::FindDirectChildrenOnly)->click();
    EXPECT_EQ(opened.title, "Add Customer");
    EXPECT_EQ(opened.fields,
              (std::vector<QString>{"Name", "Phone", "Email", "Address", "Tax PIN", "Street",
                                    "City", "Post Code", "Country Code (e.g. KE)"}));
}

TEST_F(CustomerViewTest, AllFieldsBlankStillAddsACustomer) {
    auto page = build<CustomerView>();
    // Nothing is typed, and the page accepts that: no field is required, not even the name.
    EntryDialog::ScopedResponder answer(typing({}));
    page->add_customer();

    const std::vector<Customer> stored = customers();
    ASSERT_EQ(stored.size(), 1u);
    const Customer& row = stored[0];
    for (const std::string* field : {&row.name, &row.phone, &row.email, &row.address})
        EXPECT_EQ(*field, "");
    // An empty tax PIN is still a text, so it is stored as a token.
    ASSERT_TRUE(row.tax_pin);
    EXPECT_EQ(store().decrypt_data(row.tax_pin), "");
    EXPECT_EQ(listed(*page->scroll_frame()), std::vector<std::string>{"||"});
    EXPECT_EQ(shown(), std::vector<std::string>{"info|Success|Customer added!"});
}

TEST_F(CustomerViewTest, StoresTheFieldsAsTypedWithTheTaxPinEncrypted) {
    auto page = build<CustomerView>();
    // The spaces around the name are there to show that the page does not trim what was typed.
    EntryDialog::ScopedResponder answer(
        typing({" Ada ", "555-0199", "ada@example.com", "1 Main St", "P051234567X"}));
    page->add_customer();

    const std::vector<Customer> stored = customers();
    ASSERT_EQ(stored.size(), 1u);
    const Customer& row = stored[0];
    EXPECT_EQ(row.name, " Ada ");
    EXPECT_EQ(row.address, "1 Main St");
    // A missing PIN would become an empty text and pass the search below, so the decryption after
    // it is what proves that the PIN was stored.
    const std::string token = row.tax_pin.value_or("");
    EXPECT_EQ(token.find("P051234567X"), std::string::npos);
    EXPECT_EQ(store().decrypt_data(token), "P051234567X");
    EXPECT_EQ(listed(*page->scroll_frame()),
              std::vector<std::string>{" Ada |555-0199|ada@example.com"});
}

// The key file could not be loaded at start: the customer is kept, the PIN is not, and the
// user is told why instead of "Customer added!".
TEST_F(CustomerViewTest, OnATemporaryKeyTheCustomerIsAddedWithoutItsPinAndTheUserIsTold) {
    // A key file with unusable content in a data folder of its own; the store is set up there
    // again before the page is built, so that the page meets the temporary key.
    std::filesystem::create_directories(dir / "Broken");
    std::ofstream(dir / "Broken" / "secret.key") << "not a key";
    {
        CaptureStdout quiet;
        StoreContext::setUp(dir / "Broken");
    }
    auto page = build<CustomerView>();
    EntryDialog::ScopedResponder answer(
        typing({"Ada", "555-0199", "ada@example.com", "1 Main St", "P051234567X"}));
    page->add_customer();

    const std::vector<Customer> stored = customers();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Ada");
    EXPECT_EQ(stored[0].address, "1 Main St");
    EXPECT_EQ(stored[0].tax_pin, std::nullopt);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "warning");
    EXPECT_THAT(services.messages[0].text, ::testing::HasSubstr("tax PIN was not stored"));
    EXPECT_THAT(services.messages[0].text, ::testing::HasSubstr("Encryption setup failed"));
    EXPECT_EQ(listed(*page->scroll_frame()),
              std::vector<std::string>{"Ada|555-0199|ada@example.com"});
}

TEST_F(CustomerViewTest, StoreFailureWhileAddingShowsItsOwnMessageAndKeepsTheList) {
    addCustomer("Ada");
    auto page = build<CustomerView>();
    // Dropped after the page was built, so the list already holds Ada and the failure falls on the
    // add. The list must then keep what it showed, although the store can no longer supply it.
    store().cursor().execute("DROP TABLE customers");

    EntryDialog::ScopedResponder answer(typing({"Bob"}));
    page->add_customer();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "error");
    EXPECT_EQ(services.messages[0].title, "Error");
    EXPECT_NE(services.messages[0].text.find("no such table: customers"), std::string::npos)
        << services.messages[0].text;
    EXPECT_EQ(listed(*page->scroll_frame()), std::vector<std::string>{"Ada|0700|"});
}

TEST_F(CustomerViewTest, ADeleteThatFailsInTheStoreEndsOnlyThatClick) {
    addCustomer("Ada");
    auto page = build<CustomerView>();
    store().cursor().execute("DROP TABLE customers");
    // Answering yes lets the click get past the question and reach the missing table.
    services.yesNoAnswers = {true};

    // The exception from the store must not leave the click, or it would end more than this one
    // action.
    EXPECT_NO_THROW(deleteButton(*page->scroll_frame(), 0)->click());
    // Deleting is not guarded by the page: no message box beyond the question.
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(listed(*page->scroll_frame()), std::vector<std::string>{"Ada|0700|"});
}

TEST_F(CustomerViewTest, BuildingFailsToTheCallerWhenTheStoreCannotOpen) {
    std::filesystem::create_directories(StoreContext::get().dbPath()); // a folder, not a file
    CaptureStdout quiet;
    // The constructor has no page to show a message on yet, so the failure goes to whoever builds
    // it.
    EXPECT_THROW(CustomerView(nullptr), std::exception);
}

TEST_F(CustomerViewTest, ALongListBuildsOnlyTheRowsInViewAndReachesTheLastOne) {
    {
        // One transaction for all 2000 inserts, because SQLite would otherwise commit them one by
        // one, which is far slower.
        Transaction tx(store().conn());
        for (int i = 0; i < 2000; ++i)
            store().cursor().execute("INSERT INTO customers (name, phone) VALUES (?, ?)",
                                     {"Customer " + std::to_string(i), std::to_string(i)});
        tx.commit();
    }
    auto page = build<CustomerView>();
    RowList& list = *page->scroll_frame();
    EXPECT_EQ(list.rowCount(), 2000);
    // At 50 pixels a row, 30 rows would already fill 1500 pixels, so a count below that shows that
    // rows outside the view are not built.
    EXPECT_LT(list.builtRowCount(), 30);

    // Row indexes start at 0, so 1999 is the last of the 2000. Scrolling there has to build the
    // row before its text can be read.
    list.scrollToRow(1999);
    EXPECT_EQ(rowText(list.row(1999)), "Customer 1999|1999|");
}

} // namespace
} // namespace corvanta::testing
