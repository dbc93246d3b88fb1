/*
 * Clicks Edit on rows of the customer and product pages and checks what the dialog showed, what
 * was stored, and which messages and rows the page shows afterwards. A responder plays the user:
 * noteAndType copies the dialog's title, values and placeholders into `opened`, then types and
 * saves. It has to be installed before the click, because the tests read `opened` and the store as
 * soon as the click returns. Records are added before the page is built, and sealed PINs are read
 * straight from the table through storedToken, next to what decrypt_data makes of them.
 */
#include "PageTestFixture.h"

#include "views/CustomerView.h"
#include "views/ProductView.h"

#include <QScrollBar>

#include <string>
#include <vector>

namespace corvanta::testing {
namespace {

class RecordEditTest : public PageTest {
protected:
    // A responder that notes what the dialog shows, then types `texts` over it and saves.
    EntryDialog::Responder noteAndType(std::vector<std::string> texts) {
        // The lambda keeps its own copy of `texts` but reaches `opened` through `this`, so it must
        // not outlive the test object.
        return [this, texts](EntryDialog& d) {
            opened.title = d.windowTitle().toStdString();
            // Cleared first, so that a second dialog in the same test replaces what the first one
            // showed instead of adding to it.
            opened.values.clear();
            opened.placeholders.clear();
            for (Entry* entry : d.entries()) {
                opened.values.push_back(entry->get());
                opened.placeholders.push_back(entry->placeholderText().toStdString());
            }
            // Texts go to the entries by position, and entries past the last text keep what the
            // dialog filled in. {"Renamed"} changes the first entry alone, and {} saves the dialog
            // as it opened. More texts than entries would make at() throw.
            for (std::size_t i = 0; i < texts.size(); ++i)
                d.entries().at(i)->set(texts[i]);
            d.saveButton()->click();
        };
    }

    // Reads the PIN column as it is stored, still sealed. The row must exist, since the result of
    // fetchone is used without a check.
    std::string storedToken(std::int64_t id) {
        return toText(store()
                          .cursor()
                          .execute("SELECT tax_pin FROM customers WHERE id = ?", {id})
                          .fetchone()
                          ->at(0));
    }

    // What the most recent dialog showed before anything was typed. Both lists follow the order of
    // the entries, so values[4] and placeholders[4] belong to the same one.
    struct Opened {
        std::string title;
        std::vector<std::string> values;
        std::vector<std::string> placeholders;
    } opened;
};

// The same PIN is typed back, yet the stored token must differ: that shows it was sealed again,
// and decrypting shows that the PIN itself survived.
TEST_F(RecordEditTest, CustomerDialogShowsTheRecordWithItsPinOpenAndSealsItAgain) {
    const PostalAddress postal{"123 Main St", "Nairobi", "00100", "KE"};
    store().add_customer("Jane Doe", "555-0199", "jane@example.com", "123 Main St", "P0512345",
                         postal);
    auto page = build<CustomerView>();
    const std::string tokenBefore = storedToken(1);
    {
        // Five of the nine entries are typed, and only the phone differs from the record. The four
        // postal entries stay as filled in, so the postal check at the end shows that untouched
        // entries are saved with their old values.
        EntryDialog::ScopedResponder answer(
            noteAndType({"Jane Doe", "555-0100", "jane@example.com", "123 Main St", "P0512345"}));
        editButton(*page->scroll_frame(), 0)->click();
    }
    flushDeletes();
    EXPECT_EQ(opened.title, "Edit Customer");
    // The order is name, phone, email, address, PIN and then the four postal parts, which makes
    // index 4 the PIN in the next test.
    EXPECT_EQ(opened.values,
              (std::vector<std::string>{"Jane Doe", "555-0199", "jane@example.com", "123 Main St",
                                        "P0512345", "123 Main St", "Nairobi", "00100", "KE"}));
    EXPECT_EQ(shown(), std::vector<std::string>{"info|Success|Customer updated!"});
    EXPECT_EQ(listed(*page->scroll_frame()),
              std::vector<std::string>{"Jane Doe|555-0100|jane@example.com"});
    const Customer stored = store().get_all_customers().at(0);
    EXPECT_EQ(stored.id, 1);
    EXPECT_NE(storedToken(1), tokenBefore);
    EXPECT_EQ(store().decrypt_data(stored.tax_pin), "P0512345");
    EXPECT_EQ(stored.postal, postal);
}

TEST_F(RecordEditTest, AnUnreadablePinIsShownSoAndKeptUnlessANewOneIsTyped) {
    store().add_customer("Ada", "0700", "", "", "P1");
    // Puts a text in place of the token that the store cannot open. There is no WHERE clause,
    // which suits a table of one row.
    store().cursor().execute("UPDATE customers SET tax_pin = 'gAAAAA-sealed-elsewhere'");
    store().conn().commit();
    auto page = build<CustomerView>();
    {
        // The PIN entry opens empty and is saved empty. Here that must mean "keep the stored
        // token": treated as a new value, it would wipe a PIN the user was never shown.
        EntryDialog::ScopedResponder answer(noteAndType({"Ada Lovelace"}));
        editButton(*page->scroll_frame(), 0)->click();
    }
    EXPECT_EQ(opened.values.at(4), "");
    EXPECT_EQ(opened.placeholders.at(4), "Unreadable: type a new PIN to replace it");
    EXPECT_EQ(store().get_all_customers().at(0).name, "Ada Lovelace");
    EXPECT_EQ(storedToken(1), "gAAAAA-sealed-elsewhere");

    flushDeletes();
    {
        EntryDialog::ScopedResponder answer(noteAndType({"Ada", "0700", "", "", "NEW-PIN"}));
        editButton(*page->scroll_frame(), 0)->click();
    }
    EXPECT_EQ(store().decrypt_data(storedToken(1)), "NEW-PIN");
}

TEST_F(RecordEditTest, CancelChangesNothingAndShowsNothing) {
    store().add_customer("Ada", "0700", "", "", std::nullopt);
    auto page = build<CustomerView>();
    // Nothing is typed and Cancel is clicked, so neither a success message nor an error may
    // appear.
    EntryDialog::ScopedResponder answer([](EntryDialog& d) { d.cancelButton()->click(); });
    editButton(*page->scroll_frame(), 0)->click();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(store().get_all_customers().at(0).name, "Ada");
    EXPECT_FALSE(store().get_all_customers().at(0).tax_pin); // none given, none stored
}

TEST_F(RecordEditTest, TheListKeepsItsScrollPositionAndShowsTheChangeInPlace) {
    for (int i = 0; i < 60; ++i)
        store().add_customer("Customer " + std::to_string(i), "0700", "", "", std::nullopt);
    auto page = build<CustomerView>();
    RowList* list = page->scroll_frame();
    // Sixty rows in a height of 300 do not fit, so the list has to scroll to reach row 40.
    list->resize(700, 300);
    list->scrollToRow(40);
    const int offset = list->scrollBar()->value();
    // With an offset of 0, a list that jumped back to the top after saving would pass the later
    // comparison too.
    ASSERT_GT(offset, 0);
    {
        EntryDialog::ScopedResponder answer(noteAndType({"Renamed"}));
        editButton(*list, 40)->click();
    }
    flushDeletes();
    EXPECT_EQ(list->scrollBar()->value(), offset);
    // The empty text after the last bar is the email cell. The renamed record must still be row
    // 40, with all 60 rows present.
    EXPECT_EQ(rowText(list->row(40)), "Renamed|0700|");
    EXPECT_EQ(list->rowCount(), 60);
}

TEST_F(RecordEditTest, ACustomerDeletedMeanwhileIsNamedAndLeavesTheList) {
    store().add_customer("Ada", "0700", "", "", std::nullopt);
    auto page = build<CustomerView>();
    // Deleted after the page was built, so the list still holds a row for a customer the store no
    // longer has. No responder is installed, as the error is expected in place of a dialog.
    store().delete_customer(1);
    editButton(*page->scroll_frame(), 0)->click();
    EXPECT_EQ(shown(), std::vector<std::string>{"error|Error|This customer no longer exists."});
    EXPECT_EQ(page->scroll_frame()->rowCount(), 0);
}

TEST_F(RecordEditTest, ProductDialogShowsTheExactPriceAndIssuedDocumentsKeepTheirs) {
    store().add_product("Consulting", "Hourly Rate", 50);
    // As a double this sum is slightly more than 0.3, while the list shows it as KES0.30. It tells
    // the exact price apart from the displayed one.
    store().add_product("Dust", "", 0.1 + 0.2);
    // Issued at 50 before the product goes up to 75. The unit price read back below must still be
    // 50.
    store().create_document(std::nullopt, {{"Consulting", 2, 50, 100}}, 0, 0);
    auto page = build<ProductView>();
    {
        EntryDialog::ScopedResponder answer(noteAndType({"Consulting", "Hourly Rate", "75"}));
        editButton(*page->scroll_frame(), 0)->click();
    }
    flushDeletes();
    EXPECT_EQ(opened.title, "Edit Product");
    EXPECT_EQ(opened.values,
              (std::vector<std::string>{"Consulting", "Hourly Rate", "50.0", "C62"}));
    EXPECT_EQ(shown(), std::vector<std::string>{"info|Success|Product updated!"});
    EXPECT_EQ(listed(*page->scroll_frame()),
              (std::vector<std::string>{"Consulting|KES75.00|C62", "Dust|KES0.30|C62"}));
    EXPECT_EQ(store().debug_get_invoice_items(1).at(0).unit_price, 50);

    // Saved unchanged, a price stays the very same number.
    services.messages.clear();
    {
        EntryDialog::ScopedResponder answer(noteAndType({}));
        editButton(*page->scroll_frame(), 1)->click();
    }
    // Compared for exact equality on purpose: a price that went through the dialog as "0.30" would
    // come back as 0.3 and fail here.
    EXPECT_EQ(store().get_all_products().at(1).price, 0.1 + 0.2);
}

TEST_F(RecordEditTest, AProductPriceThatIsNoNumberIsRefusedAndNothingChanges) {
    store().add_product("Consulting", "", 50);
    auto page = build<ProductView>();
    // The comma makes the price unreadable as a number. The name typed with it is valid, and must
    // still not be saved: the record changes as a whole or not at all.
    EntryDialog::ScopedResponder answer(noteAndType({"Advice", "", "1,250"}));
    editButton(*page->scroll_frame(), 0)->click();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"error|Error|Price must be a number (e.g., 50.00)"});
    EXPECT_EQ(store().get_all_products().at(0).name, "Consulting");
    EXPECT_EQ(store().get_all_products().at(0).price, 50);
}

} // namespace
} // namespace corvanta::testing
