/*
 * Drives the invoice page as a user would and checks three things against each other: what the
 * widgets show, what the message boxes said and what the database holds. The fixture's helpers
 * store customers and documents, type into entries and pick from boxes, and the tests then read
 * the list back as text lines. Data that a page should offer is stored before the page is built,
 * and message and file dialogs are answered from queues in the fixture's services, filled before
 * the action that opens them. Where a test counts or compares widgets after rows were removed, it
 * first calls flushDeletes. The editor, save refusal and link candidate tests run once per entry
 * of a table.
 */
#include "PageTestFixture.h"

#include "RegisteredPage.h"
#include "common/Formatting.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/EntryDialog.h"
#include "kit/OptionMenu.h"
#include "kit/Palette.h"
#include "kit/ScrollableFrame.h"
#include "kit/StatusDialog.h"
#include "kit/TextTint.h"
#include "kit/TextVariable.h"
#include "support/FixedClock.h"
#include "views/InvoiceView.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

#include <filesystem>
#include <fstream>

namespace corvanta::testing {
namespace {

// One item row as texts, exactly as they go into the row's widgets. An empty product leaves the
// box blank, which does not keep the row from being saved.
struct TypedRow {
    std::string product;
    std::string qty;
    std::string price;
};

// Base of the tests below, with a store, a clock and scripted dialogs. Ids count from 1 in each
// test's store, which is why expected texts can spell them out.
class InvoiceViewTest : public PageTest {
protected:
    std::int64_t addCustomer(const std::string& name, const std::string& phone = "0700") {
        store().add_customer(name, phone, "", "", std::nullopt);
        // Has to be read straight after the insert, since a later insert would replace it.
        return store().cursor().lastrowid();
    }

    // A document stored directly, for the list and the link candidates.
    std::int64_t addDocument(std::optional<std::int64_t> customer, const std::string& type,
                             const std::string& status = "Unpaid", double total = 100) {
        // The document gets a single line of quantity 1 priced at the total, with no tax and no
        // discount, so its subtotal and its total are the same figure.
        store().create_document(customer, {{"Item", 1, total, total}}, 0, 0, type, status);
        // Storing a document also writes its item lines, so the id is taken from the invoices
        // table and not from the last inserted row. The newest document has the highest id.
        return toInt(store().cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    }

    // Reads the stored status and not the one on screen. The document must exist, because the
    // fetched row is used without a check.
    std::string statusOf(std::int64_t id) {
        return toText(store()
                          .cursor()
                          .execute("SELECT status FROM invoices WHERE id = ?", {id})
                          .fetchone()
                          ->at(0));
    }

    // Counts documents of all types. While nothing has been deleted, the count is also the id of
    // the newest document, and the credit note test uses it that way.
    std::int64_t documentCount() {
        return toInt(store().cursor().execute("SELECT COUNT(*) FROM invoices").fetchone()->at(0));
    }

    // Typing as a user does: each key goes to the entry, which reports the edit.
    static void type(QLineEdit* entry, const std::string& text) {
        // The event carries the character as text with key code 0, and QLineEdit inserts that text
        // at its cursor. Sent directly to the entry, it needs neither focus nor a shown window.
        // Setting the text from code would not emit textEdited, so code that listens for a user's
        // edit would miss it.
        for (const QChar c : QString::fromStdString(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(entry, &press);
        }
    }

    // A pick from the box's list, as a click on an entry makes it.
    static void pick(ComboBox* box, const QString& text) {
        // Qt emits textActivated for a user's choice and not for a change made by code, so it is
        // emitted by hand once the text is in place. Handlers that read the box then already find
        // the new text.
        box->set(text);
        emit box->textActivated(text);
    }

    // The product is only set as text, with no activation, so no price is filled in from it and
    // the typed price goes into an empty entry. Tests that need the effect of a pick call pick on
    // the row's box themselves.
    static void addRow(InvoiceView& page, const TypedRow& row) {
        page.add_item_row();
        const InvoiceView::ItemRow& added = page.items().back();
        added.combo->set(QString::fromStdString(row.product));
        type(added.qty, row.qty);
        type(added.price, row.price);
    }

    // A page with one customer picked, the rows typed and the tax and discount entered.
    std::unique_ptr<InvoiceView> filled(const std::vector<TypedRow>& rows,
                                        const std::string& tax = "",
                                        const std::string& discount = "") {
        // The customer Ada with phone 0700 must already be stored, or the picked text names nobody
        // and a save refuses it.
        auto page = build<InvoiceView>();
        pick(page->customer_combo(), "Ada (0700)");
        for (const TypedRow& row : rows)
            addRow(*page, row);
        type(page->tax_entry(), tax);
        type(page->discount_entry(), discount);
        return page;
    }

    // The list area's rows, one text line per row.
    static std::vector<std::string> listedRows(const InvoiceView& page) {
        std::vector<std::string> rows;
        for (QObject* child : page.list_body()->children())
            if (auto* row = qobject_cast<Frame*>(child); row && !row->isHidden())
                rows.push_back(rowText(row));
        return rows;
    }

    // Null while no such list stands in the body, so a test can tell the two listings apart. The
    // pointer should be fetched again after an action that rebuilds the listing.
    static RowList* debugList(const InvoiceView& page) {
        return page.list_body()->findChild<RowList*>();
    }

    // Searches all levels below the parent and returns the first button with exactly this text, or
    // null. Rows repeat the same button texts, so with several rows listed, pass the row itself as
    // the parent.
    static Button* buttonIn(QWidget* parent, const QString& text) {
        for (Button* button : parent->findChildren<Button*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Fixes today at 2024-03-05. The expected document numbers (INV-202403-...), list dates and
    // due dates all follow from it.
    FixedClock clock_{{2024, 3, 5, 14, 7, 9}};
};

TEST_F(InvoiceViewTest, IsThePageBehindInvoices) {
    EXPECT_TRUE(testing::buildsPage<InvoiceView>("Invoices"));
}

// Pins the first state of an empty store: Invoice as the type, no link, no rows, zero totals, a
// note in place of the list, and no message box.
TEST_F(InvoiceViewTest, StartsEmptyWithItsTextsAndColours) {
    auto page = build<InvoiceView>();
    const Palette& colors = get_current_colors();
    EXPECT_EQ(page->doc_type_var()->get(), "Invoice");
    EXPECT_EQ(page->doc_type_menu()->values(),
              (QStringList{"Invoice", "Receipt", "Quotation", "Delivery Note", "Credit Note"}));
    EXPECT_EQ(page->doc_type_menu()->width(), 200);
    EXPECT_EQ(page->doc_info_label()->text(), "Creating: Invoice");
    // The label's colour is the accent passed through text_tint for its background and font, so
    // the expected value is computed the same way and holds for whichever palette is current.
    EXPECT_EQ(page->doc_info_label()->textColor(),
              text_tint(colors["accent_blue"], colors["bg_primary"], arial_font(12)));
    EXPECT_EQ(page->link_doc_combo()->values(), QStringList{"None"});
    EXPECT_EQ(page->link_doc_combo()->currentText(), "None");
    EXPECT_EQ(page->link_doc_combo()->maximumWidth(), 400);
    EXPECT_EQ(page->link_doc_combo()->height(), 35);
    // Without customers the box lists only its prompt.
    EXPECT_EQ(page->customer_combo()->values(), QStringList{"Select Customer"});
    EXPECT_EQ(page->customer_combo()->currentText(), "Select Customer");
    EXPECT_EQ(page->subtotal_lbl()->text(), "Subtotal: KES0.00");
    EXPECT_EQ(page->total_lbl()->text(), "Grand Total: KES0.00");
    EXPECT_EQ(page->tax_entry()->placeholderText(), "Tax %");
    EXPECT_EQ(page->discount_entry()->placeholderText(), "Discount");
    EXPECT_EQ(page->items_scroll()->height(), 200);
    EXPECT_TRUE(page->items().empty());
    EXPECT_EQ(listedRows(*page), std::vector<std::string>{});
    // findChild returns the first label it meets, which in an empty list is the note.
    auto* note = page->invoice_list_frame()->findChild<Label*>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "No documents yet.");
    EXPECT_EQ(note->textColor(), colors["text_muted"]);
    EXPECT_TRUE(shown().empty());
}

// The text of an entry is the key by which the page finds the customer or product again, so two
// equal texts must not stand for different records.
TEST_F(InvoiceViewTest, ListsCustomersAndProductsByTheirKeys) {
    addCustomer("Ada", "555");
    addCustomer("Bob", "777");
    // The third customer stored, hence the id 3 in her entry. Bob's name and phone occur once, so
    // his entry has no id suffix.
    const std::int64_t second = addCustomer("Ada", "555"); // same name and phone
    store().add_product("Widget", "", 50);
    // The name itself contains the separator used before the price, so this entry has two of them.
    store().add_product("Gadget - large", "", 12.5);
    // The sum is 0.30000000000000004 as a double. The entry shows the stored price with all its
    // digits, and a whole price as 50.0, while totals are shown with two decimals.
    store().add_product("Dust", "", 0.1 + 0.2);
    auto page = build<InvoiceView>();
    // Each entry stands for its own customer; the two Adas are told apart by their ids.
    EXPECT_EQ(page->customer_combo()->values(),
              (QStringList{"Ada (555) · #1", "Bob (777)", "Ada (555) · #3"}));
    EXPECT_EQ(page->customer_map().value("Ada (555) · #1"), 1);
    EXPECT_EQ(page->customer_map().value("Ada (555) · #3"), second);
    EXPECT_EQ(page->customer_combo()->currentText(), "Select Customer");
    page->add_item_row();
    EXPECT_EQ(page->items().back().combo->values(),
              (QStringList{"Widget - KES50.0", "Gadget - large - KES12.5",
                           "Dust - KES0.30000000000000004"}));
    // A new row starts without a product even though the box has some to offer.
    EXPECT_EQ(page->items().back().combo->currentText(), "");
    EXPECT_EQ(page->items().back().total_lbl->text(), "KES0.00");
}

// One item row as a user fills it: a product picked from the list (or none), the quantity
// typed, then a price typed over whatever the entry held, then maybe another product picked.
struct EditorRow {
    // Text of the product entry to pick, such as "Widget - KES50.0"; empty for no pick.
    std::string pick;
    std::string qty;
    // Empty leaves the price entry as the pick left it, and does not clear it.
    std::string price;
    // Picked after the price step, so a case can show whether a second pick replaces the price or
    // leaves it alone.
    std::string repick;
};

// What the preview shows and what a save then does with the same form.
struct EditorCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    std::vector<EditorRow> rows;
    std::string tax;
    std::string discount;
    std::vector<std::string> prices;    // the Price entries' texts
    std::vector<std::string> rowTotals; // "" where the row has no total
    std::vector<std::string> marked;    // entries in the danger colour: "1.qty", "2.price", "tax"
    // Without the label in front, which the test adds.
    std::string subtotal;
    // A dash when the tax or the discount cannot be read, since no total can then be computed; the
    // subtotal is still shown.
    std::string grandTotal;
    std::string refusal; // the save's error text; empty when the save stores the document
    // The stored figures matter only when the save succeeds. Refused cases leave both out and they
    // stay 0.
    double storedSubtotal = 0;
    double storedTotal = 0;
};

// Runs the same form twice over, first through the live preview and then through the save, so a
// rule changed in one of them but not in the other fails here.
class EditorCaseTest : public InvoiceViewTest, public ::testing::WithParamInterface<EditorCase> {
protected:
    std::unique_ptr<InvoiceView> filledAsUser(const EditorCase& c) {
        // Stored before the page is built, so that its product boxes can offer them.
        store().add_product("Widget", "", 50);
        store().add_product("Gadget", "", 12.5);
        auto page = build<InvoiceView>();
        pick(page->customer_combo(), "Ada (0700)");
        for (const EditorRow& row : c.rows) {
            page->add_item_row();
            const InvoiceView::ItemRow& added = page->items().back();
            // The box has to be activated, not just set, because the activation is what fills the
            // price.
            if (!row.pick.empty())
                pick(added.combo, QString::fromStdString(row.pick));
            type(added.qty, row.qty);
            if (!row.price.empty()) {
                // After a pick the entry already holds a price. Without clearing it, typing 45
                // behind 50.0 would give 50.045.
                added.price->clear(); // selected and typed over
                type(added.price, row.price);
            }
            if (!row.repick.empty())
                pick(added.combo, QString::fromStdString(row.repick));
        }
        type(page->tax_entry(), c.tax);
        type(page->discount_entry(), c.discount);
        return page;
    }

    // Lists the entries in a fixed order: for each row its quantity and then its price, then tax,
    // then discount. The vectors are compared element by element, so a table entry must name them
    // in this order. Rows count from 1, as in the refusal messages.
    static std::vector<std::string> markedEntries(const InvoiceView& page) {
        // Passing the palette value through QColor gives the lowercase #rrggbb form, so a
        // different spelling of the same colour still compares equal.
        const QString danger = QColor(get_current_colors()["accent_red"]).name();
        std::vector<std::string> marked;
        for (std::size_t i = 0; i < page.items().size(); ++i) {
            const InvoiceView::ItemRow& row = page.items()[i];
            if (row.qty->textColor() == danger)
                marked.push_back(std::to_string(i + 1) + ".qty");
            if (row.price->textColor() == danger)
                marked.push_back(std::to_string(i + 1) + ".price");
        }
        if (page.tax_entry()->textColor() == danger)
            marked.push_back("tax");
        if (page.discount_entry()->textColor() == danger)
            marked.push_back("discount");
        return marked;
    }
};

TEST_P(EditorCaseTest, PreviewShowsWhatTheSaveDoes) {
    addCustomer("Ada");
    const EditorCase& c = GetParam();
    auto page = filledAsUser(c);
    // The preview is read completely before the save, because a successful save empties the form.
    std::vector<std::string> prices;
    std::vector<std::string> totals;
    for (const auto& row : page->items()) {
        prices.push_back(row.price->get());
        totals.push_back(row.total_lbl->text().toStdString());
    }
    EXPECT_EQ(prices, c.prices);
    EXPECT_EQ(totals, c.rowTotals);
    EXPECT_EQ(markedEntries(*page), c.marked);
    EXPECT_EQ(page->subtotal_lbl()->text().toStdString(), "Subtotal: " + c.subtotal);
    EXPECT_EQ(page->total_lbl()->text().toStdString(), "Grand Total: " + c.grandTotal);

    page->save_invoice();
    // A refused save shows one error and stores nothing, and the stored figures below do not apply
    // to it.
    if (!c.refusal.empty()) {
        EXPECT_EQ(shown(), std::vector<std::string>{"error|Error|" + c.refusal});
        EXPECT_EQ(documentCount(), 0);
        EXPECT_EQ(page->items().size(), c.rows.size()); // the form keeps its content
        return;
    }
    // On failure this prints the messages shown, which name the reason the save was refused.
    ASSERT_EQ(documentCount(), 1) << ::testing::PrintToString(shown());
    // There is exactly one document at this point, so the query needs no condition.
    const auto stored =
        store().cursor().execute("SELECT subtotal, total_amount FROM invoices").fetchone();
    EXPECT_DOUBLE_EQ(toReal(stored->at(0)), c.storedSubtotal);
    EXPECT_DOUBLE_EQ(toReal(stored->at(1)), c.storedTotal);
    // What the preview showed is the stored figure, rounded once.
    EXPECT_EQ("KES" + formatTwoDecimals(c.storedTotal), c.grandTotal);
}

// A row with an unusable entry adds nothing to the subtotal and blocks the save: with quantities
// -1 and 2 at a price of 10, the preview shows KES20.00 and the save names row 1. Tax is added to
// the subtotal before the discount comes off, so 100 at 16 percent less 5 gives 111. Rounding
// comes last: three rows of 0.333 add up to 0.999 and show as KES1.00, though each row shows
// KES0.33. A discount above the total is stored as a negative total.
const EditorCase editorCases[] = {
    {"HalfTimesThree",
     {{"", "0.5", "3", ""}},
     "",
     "",
     {"3"},
     {"KES1.50"},
     {},
     "KES1.50",
     "KES1.50",
     "",
     1.5,
     1.5},
    // Previewed from the unrounded sum the store keeps, not from the rounded row totals.
    {"ThreeTimesAThird",
     {{"", "1", "0.333", ""}, {"", "1", "0.333", ""}, {"", "1", "0.333", ""}},
     "",
     "",
     {"0.333", "0.333", "0.333"},
     {"KES0.33", "KES0.33", "KES0.33"},
     {},
     "KES1.00",
     "KES1.00",
     "",
     0.999,
     0.999},
    {"TaxAndDiscount",
     {{"", "1", "100", ""}},
     "16",
     "5",
     {"100"},
     {"KES100.00"},
     {},
     "KES100.00",
     "KES111.00",
     "",
     100,
     111},
    {"TaxWithPercentSign",
     {{"", "1", "100", ""}},
     "16%",
     "",
     {"100"},
     {"KES100.00"},
     {},
     "KES100.00",
     "KES116.00",
     "",
     100,
     116},
    {"DiscountAboveTheTotal",
     {{"", "1", "10", ""}},
     "",
     "25",
     {"10"},
     {"KES10.00"},
     {},
     "KES10.00",
     "KES-15.00",
     "",
     10,
     -15},
    {"NegativeQuantity",
     {{"", "-1", "10", ""}, {"", "2", "10", ""}},
     "",
     "",
     {"10", "10"},
     {"", "KES20.00"},
     {"1.qty"},
     "KES20.00",
     "KES20.00",
     "Fix or remove these rows before saving:\nRow 1: the quantity must be more than zero"},
    {"ZeroPrice",
     {{"", "2", "10", ""}, {"", "2", "0", ""}},
     "",
     "",
     {"10", "0"},
     {"KES20.00", ""},
     {"2.price"},
     "KES20.00",
     "KES20.00",
     "Fix or remove these rows before saving:\nRow 2: the price must be more than zero"},
    {"ThousandsComma",
     {{"", "1", "10", ""}, {"", "2", "1,250", ""}},
     "",
     "",
     {"10", "1,250"},
     {"KES10.00", ""},
     {"2.price"},
     "KES10.00",
     "KES10.00",
     "Fix or remove these rows before saving:\nRow 2: the price is not a number"},
    {"MissingQuantityIsNamedNotMarked",
     {{"Widget - KES50.0", "", "", ""}},
     "",
     "",
     {"50.0"},
     {""},
     {},
     "KES0.00",
     "KES0.00",
     "Fix or remove these rows before saving:\nRow 1: the quantity is missing"},
    {"EveryBadRowNamed",
     {{"", "two", "x", ""}, {"", "1", "5", ""}, {"", "inf", "1", ""}},
     "",
     "",
     {"x", "5", "1"},
     {"", "KES5.00", ""},
     {"1.qty", "1.price", "3.qty"},
     "KES5.00",
     "KES5.00",
     "Fix or remove these rows before saving:\n"
     "Row 1: the quantity is not a number, the price is not a number\n"
     "Row 3: the quantity is not a number"},
    {"TaxNotANumber",
     {{"", "2", "4", ""}},
     "sixteen",
     "",
     {"4"},
     {"KES8.00"},
     {"tax"},
     "KES8.00",
     "—",
     "Tax % must be a number (e.g., 16)"},
    {"DiscountWithComma",
     {{"", "2", "4", ""}},
     "",
     "1,000",
     {"4"},
     {"KES8.00"},
     {"discount"},
     "KES8.00",
     "—",
     "Discount must be a number (e.g., 100)"},
    // A blank row is no row: it shows KES0.00 and the save passes over it.
    {"BlankRowPassedOver",
     {{"", "", "", ""}, {"", "1", "5", ""}},
     "",
     "",
     {"", "5"},
     {"KES0.00", "KES5.00"},
     {},
     "KES5.00",
     "KES5.00",
     "",
     5,
     5},
    {"NoRowAtAll",
     {{"", "", "", ""}},
     "",
     "",
     {""},
     {"KES0.00"},
     {},
     "KES0.00",
     "KES0.00",
     "Please add at least one item"},
    // Picking fills an empty price, and replaces it on the next pick while it is untouched.
    {"PickFillsThePrice",
     {{"Widget - KES50.0", "2", "", "Gadget - KES12.5"}},
     "",
     "",
     {"12.5"},
     {"KES25.00"},
     {},
     "KES25.00",
     "KES25.00",
     "",
     25,
     25},
    // A price the user typed over the picked one stays through the next pick.
    {"PickedThenPriceChangedByHand",
     {{"Widget - KES50.0", "2", "45", "Gadget - KES12.5"}},
     "",
     "",
     {"45"},
     {"KES90.00"},
     {},
     "KES90.00",
     "KES90.00",
     "",
     90,
     90},
};

// Names each test after its case instead of its index, so a failure tells which entry of the table
// it was.
INSTANTIATE_TEST_SUITE_P(Cases, EditorCaseTest, ::testing::ValuesIn(editorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaving is free while there is nothing to lose, and otherwise needs a yes.
TEST_F(InvoiceViewTest, LeavingWithADocumentBegunAsksFirstWithNoAsDefault) {
    addCustomer("Ada");
    auto page = build<InvoiceView>();
    page->add_item_row(); // a blank row is no document yet
    EXPECT_TRUE(page->mayLeave());
    EXPECT_TRUE(shown().empty());

    // One typed quantity is enough to make the row count as content.
    type(page->items().back().qty, "2");
    // The queue of answers is empty here, and the fixture then answers no.
    EXPECT_FALSE(page->mayLeave()); // no answer is No
    services.yesNoAnswers = {true};
    EXPECT_TRUE(page->mayLeave());
    // The question came up twice, once for each attempt with content, and not for the blank row.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"question|Unsaved Document|Discard the document you are "
                                        "making?",
                                        "question|Unsaved Document|Discard the document you are "
                                        "making?"}));

    // After a save the form is empty again: nothing to lose.
    auto saved = filled({{"", "1", "5"}});
    saved->save_invoice();
    // Drops the success message of the save, so that the check below sees only what leaving shows.
    services.messages.clear();
    EXPECT_TRUE(saved->mayLeave());
    EXPECT_TRUE(shown().empty());
}

// 1 x 10 plus 2 x 5 makes 20, and 10 is left once the first row is gone.
TEST_F(InvoiceViewTest, RemovingARowRecomputesTheTotals) {
    addCustomer("Ada");
    auto page = filled({{"A", "1", "10"}, {"B", "2", "5"}});
    EXPECT_EQ(page->subtotal_lbl()->text(), "Subtotal: KES20.00");
    // Clicks the row's own button, which covers its connection to the page as well as the removal.
    buttonIn(page->items().front().frame, "X")->click();
    ASSERT_EQ(page->items().size(), 1u);
    EXPECT_EQ(page->items().front().total_lbl->text(), "KES10.00");
    EXPECT_EQ(page->subtotal_lbl()->text(), "Subtotal: KES10.00");
    // Checked without flushing deletes: the row must leave the layout at once, even if its widget
    // is destroyed later.
    EXPECT_EQ(page->items_scroll()->bodyLayout()->count(), 1); // nothing left of the row
}

// A form with one thing wrong and the message that the save must give for it.
struct RefusalCase {
    const char* name;
    std::string customer; // the text in the customer box
    // The rows are typed before the save and must still be there after it.
    std::vector<TypedRow> rows;
    std::string tax;
    std::string discount;
    // The message without its box kind and title, which the test puts in front.
    std::string message;
};

class InvoiceSaveRefusalTest : public InvoiceViewTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(InvoiceSaveRefusalTest, ShowsWhyAndWritesNothing) {
    addCustomer("Ada");
    const RefusalCase& c = GetParam();
    auto page = filled(c.rows, c.tax, c.discount);
    // Overwrites the customer picked by filled, as text only. The save has to go by what the box
    // shows now and not by the earlier pick.
    page->customer_combo()->set(QString::fromStdString(c.customer));
    page->save_invoice();
    EXPECT_EQ(shown(), std::vector<std::string>{"error|Error|" + c.message});
    EXPECT_EQ(documentCount(), 0);
    EXPECT_EQ(page->items().size(), c.rows.size()); // the form keeps its content
}

// A row that could be saved, so a refusal comes from the other fields of a case. It must stay
// above refusalCases, which copies it: objects of one source file are initialized in the order of
// their definitions, and a later one would still be empty when copied.
const std::vector<TypedRow> oneGoodRow = {{"Widget - KES5.0", "1", "5"}};

// All three customer texts, the prompt, nothing and an unknown name, lead to the same message,
// since none of them is an entry of the box. The text "inf" is refused like a word, although
// common number parsers accept it, and so is a comma between thousands.
const RefusalCase refusalCases[] = {
    {"NoCustomer", "Select Customer", oneGoodRow, "", "", "Please select a customer"},
    {"EmptyCustomer", "", oneGoodRow, "", "", "Please select a customer"},
    {"TypedCustomerOfNoOne", "Nobody (000)", oneGoodRow, "", "", "Please select a customer"},
    {"NoRows", "Ada (0700)", {}, "", "", "Please add at least one item"},
    {"TaxNoNumber", "Ada (0700)", oneGoodRow, "16 percent", "",
     "Tax % must be a number (e.g., 16)"},
    {"TaxInfinite", "Ada (0700)", oneGoodRow, "inf", "", "Tax % must be a number (e.g., 16)"},
    {"DiscountNoNumber", "Ada (0700)", oneGoodRow, "", "1,000",
     "Discount must be a number (e.g., 100)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InvoiceSaveRefusalTest, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one document from the form into the database and back into the list, then checks that
// the form is ready for the next one.
TEST_F(InvoiceViewTest, SaveStoresTheUsedRowsAndResetsTheForm) {
    const std::int64_t ada = addCustomer("Ada");
    store().add_product("Gadget - large", "", 12.5);
    // The rows come to 0.5 x 3 = 1.5 and 2 x 1 = 2, so the subtotal is 3.5. The tax of 16 percent
    // is 0.56, and after the discount of 5 the total is -0.94. The typed price of 3 counts, not
    // the 12.50 in the product's entry.
    auto page = filled({{"Gadget - large - KES12.5", "0.5", "3"}, {"", "2", "1"}}, "16", "5");
    page->save_invoice();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"info|Success|Invoice INV-202403-0001 saved successfully!"});

    // The document is the first in this store, so its id is 1.
    const std::vector<LineItem> items = store().debug_get_invoice_items(1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].product_name, "Gadget"); // cut before its first " - "
    EXPECT_EQ(items[0].quantity, 0.5);
    EXPECT_EQ(items[0].unit_price, 3);
    EXPECT_EQ(items[0].total_price, 1.5);
    // A row without a product is still stored when it has a quantity and a price.
    EXPECT_EQ(items[1].product_name, "");
    const auto stored =
        store()
            .cursor()
            .execute("SELECT customer_id, subtotal, tax_amount, discount, total_amount, status, "
                     "document_type, linked_from_invoice_id FROM invoices")
            .fetchone();
    EXPECT_EQ(toInt(stored->at(0)), ada);
    EXPECT_DOUBLE_EQ(toReal(stored->at(1)), 3.5);
    EXPECT_DOUBLE_EQ(toReal(stored->at(2)), 0.56);
    EXPECT_DOUBLE_EQ(toReal(stored->at(4)), 3.5 + 0.56 - 5);
    EXPECT_EQ(toText(stored->at(5)), "Unpaid");
    EXPECT_EQ(toText(stored->at(6)), "Invoice");
    // No link was picked, so the column stays null.
    EXPECT_TRUE(isNull(stored->at(7)));

    // The form is cleared for the next document; its list shows the new one.
    EXPECT_EQ(page->customer_combo()->currentText(), "");
    // The page's own record of the rows is empty at once, while the widgets may stay in the tree
    // until pending deletes have run.
    EXPECT_TRUE(page->items().empty());
    flushDeletes();
    EXPECT_TRUE(page->items_scroll()->body()->findChildren<Frame*>().empty());
    EXPECT_EQ(page->tax_entry()->text(), "");
    EXPECT_EQ(page->discount_entry()->text(), "");
    EXPECT_EQ(page->subtotal_lbl()->text(), "Subtotal: KES0.00");
    EXPECT_EQ(page->total_lbl()->text(), "Grand Total: KES0.00");
    // The list was filled again by the save, with no call from the test.
    EXPECT_EQ(listedRows(*page),
              (std::vector<std::string>{"Invoice|INV-202403-0001|2024-03-05|Ada|Unpaid|KES-0.94"}));

    // Saving again at once needs a customer first.
    page->save_invoice();
    // The reset also emptied the customer box, so a second save in a row cannot store the same
    // document twice.
    EXPECT_EQ(shown().back(), "error|Error|Please select a customer");
}

// A document type and the complete content of the link box for it, beginning with "None".
struct CandidateCase {
    const char* name;
    const char* type;
    std::vector<QString> entries;
};

class InvoiceLinkTest : public InvoiceViewTest,
                        public ::testing::WithParamInterface<CandidateCase> {};

// Ada has a quotation (id 1), an unpaid invoice (2), a paid one (3) and a partial one (4);
// Bob has a quotation (5).
TEST_P(InvoiceLinkTest, OffersTheCandidatesOfTheTypeForTheCustomer) {
    // The documents are stored in a fixed order because the expected entries contain their ids and
    // numbers. A new document that is not added last would shift them.
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t bob = addCustomer("Bob");
    addDocument(ada, "Quotation", "Unpaid", 1234.5);
    addDocument(ada, "Invoice", "Unpaid", 50);
    addDocument(ada, "Invoice", "Paid", 60);
    addDocument(ada, "Invoice", "Partial", 70);
    addDocument(bob, "Quotation");
    auto page = build<InvoiceView>();
    // The type is picked before the customer, so this also shows that picking the customer loads
    // the candidates again.
    page->doc_type_menu()->pick(GetParam().type);
    EXPECT_EQ(page->link_doc_combo()->values(), QStringList{"None"}); // no customer yet
    pick(page->customer_combo(), "Ada (0700)");
    const QStringList expected(GetParam().entries.begin(), GetParam().entries.end());
    EXPECT_EQ(page->link_doc_combo()->values(), expected);
    // The page keeps its own copy of the options, and it must agree with the box.
    EXPECT_EQ(page->link_options(), expected);
    EXPECT_EQ(page->doc_info_label()->text(), QString("Creating: ") + GetParam().type);
}

// An entry gives the document's id in brackets, its kind, its number and its total. Numbers count
// per type, so the invoices with ids 2, 3 and 4 are INV 0001 to 0003. The paid one, id 3, is
// offered nowhere, and neither is Bob's quotation. A delivery note lists invoices before
// quotations.
const CandidateCase candidateCases[] = {
    {"Invoice", "Invoice", {"None", "[1] QUO: QUO-202403-0001 (KES1,234.50)"}},
    {"Receipt",
     "Receipt",
     {"None", "[2] INV: INV-202403-0001 (KES50.00)", "[4] INV: INV-202403-0003 (KES70.00)"}},
    {"Quotation", "Quotation", {"None"}},
    {"DeliveryNote",
     "Delivery Note",
     {"None", "[2] INV: INV-202403-0001 (KES50.00)", "[4] INV: INV-202403-0003 (KES70.00)",
      "[1] QUO: QUO-202403-0001 (KES1,234.50)"}},
};

INSTANTIATE_TEST_SUITE_P(Types, InvoiceLinkTest, ::testing::ValuesIn(candidateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The link is held by the page apart from the options in the box, so it can outlive a change of
// type.
TEST_F(InvoiceViewTest, APickSetsTheLinkAndTheTypeSwitchKeepsIt) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t quotation = addDocument(ada, "Quotation");
    auto page = build<InvoiceView>();
    pick(page->customer_combo(), "Ada (0700)");
    // Option 0 is "None", so 1 is the first candidate, here Ada's quotation.
    pick(page->link_doc_combo(), page->link_options().at(1));
    EXPECT_EQ(page->selected_link_id(), quotation);
    EXPECT_EQ(page->selected_link_type(), "QUOTATION");

    // A quotation picked under "Invoice" stays selected under "Receipt": the receipt is
    // stored unpaid with that link and changes no other document.
    const QString picked = page->link_doc_combo()->currentText();
    // The customer is still picked, so the options are loaded again for the new type.
    page->doc_type_menu()->pick("Receipt");
    // The reload offers no quotation now, yet the box still shows the one picked.
    EXPECT_EQ(page->link_options(), QStringList{"None"});
    EXPECT_EQ(page->link_doc_combo()->currentText(), picked);
    // An unlisted product text is accepted as a line of the document.
    addRow(*page, {"Service", "1", "10"});
    page->save_invoice();
    const auto receipt = store()
                             .cursor()
                             .execute("SELECT status, linked_from_invoice_id, linked_from_type "
                                      "FROM invoices WHERE document_type = 'Receipt'")
                             .fetchone();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(toText(receipt->at(0)), "Unpaid");
    EXPECT_EQ(toInt(receipt->at(1)), quotation);
    EXPECT_EQ(toText(receipt->at(2)), "QUOTATION");
    // A receipt settles a linked invoice but leaves a linked quotation as it was.
    EXPECT_EQ(statusOf(quotation), "Unpaid");
    // The type and the link stay after the save.
    EXPECT_EQ(page->doc_type_var()->get(), "Receipt");
    EXPECT_EQ(page->selected_link_id(), quotation);

    // Texts that are no link entry, whether "None" or free typing, must clear the id and the type
    // together, so that no half of an old link is stored.
    for (const QString& text : {QString("None"), QString("typed by hand")}) {
        pick(page->link_doc_combo(), text);
        EXPECT_FALSE(page->selected_link_id()) << text.toStdString();
        EXPECT_FALSE(page->selected_link_type()) << text.toStdString();
    }
}

// The counterpart of the quotation link above: here the save writes two documents, the new receipt
// and the invoice it pays.
TEST_F(InvoiceViewTest, AReceiptForAnUnpaidInvoiceStoresBothAsPaid) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t invoice = addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    page->doc_type_menu()->pick("Receipt");
    pick(page->customer_combo(), "Ada (0700)");
    // The unpaid invoice is the first candidate after "None".
    pick(page->link_doc_combo(), page->link_options().at(1));
    EXPECT_EQ(page->selected_link_type(), "INVOICE");
    addRow(*page, {"Payment", "1", "100"});
    page->save_invoice();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"info|Success|Receipt RCT-202403-0001 saved successfully!"});
    EXPECT_EQ(statusOf(invoice), "Paid");
    const auto receipt = store()
                             .cursor()
                             .execute("SELECT status, linked_from_invoice_id, linked_from_type "
                                      "FROM invoices WHERE document_type = 'Receipt'")
                             .fetchone();
    // The receipt is stored as Paid because of its link; without one to an invoice it starts as
    // Unpaid, as in the test above.
    EXPECT_EQ(toText(receipt->at(0)), "Paid");
    EXPECT_EQ(toInt(receipt->at(1)), invoice);
    EXPECT_EQ(toText(receipt->at(2)), "INVOICE");
    // Paid now, so no longer offered.
    pick(page->customer_combo(), "Ada (0700)");
    // The save emptied the customer box, so the customer is picked again to load the candidates
    // afresh.
    EXPECT_EQ(page->link_options(), QStringList{"None"});
}

// The receipt and the change of the invoice's status must succeed or fail together.
TEST_F(InvoiceViewTest, AReceiptThatFailsLeavesTheInvoiceUnpaid) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t invoice = addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    page->doc_type_menu()->pick("Receipt");
    pick(page->customer_combo(), "Ada (0700)");
    pick(page->link_doc_combo(), page->link_options().at(1));
    addRow(*page, {"Payment", "1", "100"});
    // Makes SQLite abort as soon as an item line is inserted, which is in the middle of storing
    // the receipt. The trigger is created after the invoice, whose own line it would refuse as
    // well.
    store().conn().executeScript("CREATE TRIGGER refuse BEFORE INSERT ON invoice_items "
                                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    page->save_invoice();
    // The user sees the database's own message text.
    EXPECT_EQ(shown(), std::vector<std::string>{"error|Error|disk is full"});
    EXPECT_EQ(statusOf(invoice), "Unpaid");
    // The one document is the invoice: the receipt's row must not remain without its lines.
    EXPECT_EQ(documentCount(), 1);
    // The typed row is kept, so the user can try again.
    EXPECT_EQ(page->items().size(), 1u);
}

// The normal list is limited, while the debug listing reaches all documents.
TEST_F(InvoiceViewTest, ListsTheNewestFiftyAndTheDebugListingAll) {
    const std::int64_t ada = addCustomer("Ada");
    for (int i = 0; i < 60; ++i)
        addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    const std::vector<std::string> rows = listedRows(*page);
    // Sixty documents newest first, cut at fifty, leave numbers 60 down to 11.
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows.front(), "Invoice|INV-202403-0060|2024-03-05|Ada|Unpaid|KES100.00");
    EXPECT_EQ(rows.back(), "Invoice|INV-202403-0011|2024-03-05|Ada|Unpaid|KES100.00");

    buttonIn(page.get(), "🐛 Debug: Show All")->click();
    flushDeletes();
    // Asserted before use, since the list exists only after the button has switched the view.
    ASSERT_NE(debugList(*page), nullptr);
    EXPECT_EQ(debugList(*page)->rowCount(), 60);
    // The bar marks the border between two texts of the row, here the summary and the number of
    // item lines.
    EXPECT_EQ(rowText(debugList(*page)->row(0)),
              "ID: 60 | INV-202403-0060 | Customer ID: 1 | Status: Unpaid | Total: KES100.00|"
              "Items: 1");
    buttonIn(page.get(), "← Back to Normal View")->click();
    flushDeletes();
    EXPECT_EQ(listedRows(*page).size(), 50u);
}

// The normal list needs a customer for its rows, so documents without one can be reached only from
// the debug listing.
TEST_F(InvoiceViewTest, ADocumentOfADeletedCustomerShowsOnlyInTheDebugListing) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t gone = addCustomer("Gone");
    addDocument(ada, "Quotation", "Partial", 5);
    const std::int64_t orphan = addDocument(gone, "Invoice");
    // Inserted past the store's functions to get a document with neither a customer nor item
    // lines. Its debug row therefore says "none" and has no item count.
    store().cursor().execute("INSERT INTO invoices (invoice_number, status, total_amount) "
                             "VALUES ('OLD-1', 'Unpaid', 7)");
    // The raw insert is committed by hand, before the store's own calls go on.
    store().conn().commit();
    store().delete_customer(gone);
    auto page = build<InvoiceView>();
    EXPECT_EQ(listedRows(*page), (std::vector<std::string>{
                                     "Quotation|QUO-202403-0001|2024-03-05|Ada|Partial|KES5.00"}));
    page->show_debug_invoices();
    RowList* debug = debugList(*page);
    ASSERT_EQ(debug->rowCount(), 3);
    EXPECT_EQ(rowText(debug->row(0)),
              "ID: 3 | OLD-1 | Customer ID: none | Status: Unpaid | Total: KES7.00");
    // The document keeps the id of its deleted customer.
    EXPECT_EQ(rowText(debug->row(1)),
              "ID: 2 | INV-202403-0001 | Customer ID: 2 | Status: Unpaid | Total: KES100.00|"
              "Items: 1");

    // Removed there, after confirmation; the debug listing stays.
    services.yesNoAnswers = {false, true};
    buttonIn(debug->row(1), "🗑️ Force Delete")->click();
    EXPECT_EQ(documentCount(), 3);
    // Declining changed nothing, so the list pointer and the row index are still good. After the
    // confirmed deletion the list is looked up again, as it may be a new widget.
    buttonIn(debug->row(1), "🗑️ Force Delete")->click();
    flushDeletes();
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "question|Confirm Force Delete|Force delete invoice ID 2?\n\n"
                           "This cannot be undone!",
                           "question|Confirm Force Delete|Force delete invoice ID 2?\n\n"
                           "This cannot be undone!",
                           "info|Success|Invoice 2 deleted!"}));
    EXPECT_EQ(documentCount(), 2);
    // The item lines have to go with the document.
    EXPECT_TRUE(store().debug_get_invoice_items(orphan).empty());
    ASSERT_NE(debugList(*page), nullptr);
    EXPECT_EQ(debugList(*page)->rowCount(), 2);
}

// Three settings are tried: none stored, an empty one and a symbol. The first two both fall back
// to KES. The minus sign stands between the symbol and the figure.
TEST_F(InvoiceViewTest, RowsShowTypeAndStatusColoursAndTheCurrency) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, "Delivery Note", "Partial", -26);
    const Palette& colors = get_current_colors();
    for (const auto& [setting, expected] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "KES-26.00"}, {"", "KES-26.00"}, {"€", "€-26.00"}}) {
        // Stored before the page is built, because the page reads the symbol while it is being
        // built.
        if (setting)
            store().save_setting("currency", *setting);
        auto page = build<InvoiceView>();
        const std::vector<std::string> rows = listedRows(*page);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], "Delivery Note|DN-202403-0001|2024-03-05|Ada|Partial|" + expected);
        auto* row = page->list_body()->findChild<Frame*>(QString(), Qt::FindDirectChildrenOnly);
        const QList<Label*> cells = row->findChildren<Label*>();
        // The type's and status's hues, tinted to read on the row.
        EXPECT_EQ(cells[0]->textColor(),
                  text_tint("#6c757d", colors["bg_tertiary"], arial_font(10, true)));
        EXPECT_EQ(cells[4]->textColor(), text_tint(colors["accent_orange"], colors["bg_tertiary"]));
        // The status appears both as a label and as the text of a button; this finds the button,
        // whose fill is the plain hue and not the tint.
        Button* status = buttonIn(row, "Partial");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->fillColor(), colors["accent_orange"]);
        EXPECT_EQ(status->size(), QSize(64, 30));
        EXPECT_EQ(row->height(), 45);
    }
}

// Every money text on the page, the editor's and the list's, takes the symbol read when the
// page was built: a refill or a search after the setting changed shows the same one.
TEST_F(InvoiceViewTest, TheListKeepsTheCurrencyThePageWasBuiltWith) {
    addDocument(addCustomer("Ada"), "Invoice", "Unpaid", 26);
    auto page = build<InvoiceView>();
    // Changed after the page has read its symbol, so neither the refill nor the search may show
    // the new one.
    store().save_setting("currency", "€");
    page->load_saved_invoices();
    ASSERT_EQ(listedRows(*page).size(), 1u);
    EXPECT_THAT(listedRows(*page)[0], ::testing::EndsWith("|Unpaid|KES26.00"));
    page->findChild<Entry*>("search_entry")->setText("ada");
    // The search answers from its own thread, so the result list can be looked up only after this
    // wait.
    ASSERT_TRUE(page->waitForSearch());
    auto* found = page->findChild<RowList*>("found_documents");
    ASSERT_NE(found, nullptr);
    // The result row was built after the setting changed, so its symbol must have come from the
    // page and not from the store.
    EXPECT_THAT(rowText(found->row(0)), ::testing::HasSubstr("|Unpaid|KES26.00"));
    EXPECT_EQ(page->total_lbl()->text(), "Grand Total: KES0.00");
}

// Uses a long name, a long type and a large amount at once, so that the row has the least room to
// spare.
TEST_F(InvoiceViewTest, RowsKeepEveryCellAndButtonInViewAtTheSmallestWindow) {
    addDocument(addCustomer("Bartholomew Oyelaran-Wainwright"), "Delivery Note", "Partial",
                1234567.5);
    auto page = build<InvoiceView>();
    // The page's share of a 1000 x 600 window, beside the 200 px sidebar.
    page->resize(800, 600);
    page->show();
    // Runs the pending layout work. Sizes and positions read before it would not be the final
    // ones.
    QApplication::processEvents();

    auto* row = page->list_body()->findChild<Frame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(row, nullptr);
    const QList<Label*> cells = row->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 6);
    // The customer cell is the one that gives way. It must keep some width, show that it is cut
    // and offer the full name as its tooltip.
    EXPECT_GT(cells[3]->width(), 0);
    EXPECT_TRUE(cells[3]->isElided());
    EXPECT_EQ(cells[3]->toolTip(), "Bartholomew Oyelaran-Wainwright");

    QScrollArea* area = page->main_scroll()->scrollArea();
    QWidget* viewport = area->viewport();
    for (const QString& text : {QString("Partial"), QString("📄 PDF"), QString("🗑️ Delete")}) {
        Button* button = buttonIn(row, text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        // The row may lie below the visible part, so the page scrolls to the button first, and the
        // events are run again for its new position.
        area->ensureWidgetVisible(button);
        QApplication::processEvents();
        // The button's rectangle in the viewport's coordinates. It must lie inside completely, so
        // a button cut off at the right edge fails.
        const QRect inView(button->mapTo(viewport, QPoint()), button->size());
        EXPECT_TRUE(viewport->rect().contains(inView)) << text.toStdString();
        // The same check against the row, for a button that is in view but sticks out of its row.
        const QRect inRow(button->mapTo(row, QPoint()), button->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << text.toStdString();
    }
}

TEST_F(InvoiceViewTest, StatusChangeStoresThePickAndACancelChangesNothing) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t invoice = addDocument(ada, "Receipt");
    auto page = build<InvoiceView>();
    {
        // The responder answers the dialog while the object lives, since the modal dialog would
        // otherwise wait for a user. The enclosing block ends it before the next one is set up.
        StatusDialog::ScopedResponder cancel([](StatusDialog& d) {
            // A choice is made before the cancel, so the test would notice if the choice alone
            // were stored.
            d.radioButtons()[0]->click();
            d.cancelButton()->click();
        });
        page->change_status(invoice);
    }
    EXPECT_EQ(statusOf(invoice), "Unpaid");
    EXPECT_TRUE(shown().empty());

    StatusDialog::ScopedResponder paid([](StatusDialog& d) {
        // The second choice is Partial, as the stored status below shows.
        d.radioButtons()[1]->click();
        d.updateButton()->click();
    });
    // The row's status button opens the same dialog as the direct call above.
    buttonIn(page->invoice_list_frame(), "Unpaid")->click();
    // The row was replaced for its new status; this clears away the old one before the list is
    // read.
    flushDeletes();
    EXPECT_EQ(statusOf(invoice), "Partial");
    EXPECT_EQ(shown(), std::vector<std::string>{"info|Success|Invoice status updated to Partial!"});
    EXPECT_EQ(listedRows(*page)[0], "Receipt|RCT-202403-0001|2024-03-05|Ada|Partial|KES100.00");
}

// Rows of unchanged documents keep their widgets through a refill, and the others are built again.
TEST_F(InvoiceViewTest, ARefillBuildsRowsOnlyForNewAndChangedDocuments) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, "Invoice");
    const std::int64_t quotation = addDocument(ada, "Quotation");
    auto page = build<InvoiceView>();
    const QList<Frame*> before =
        page->list_body()->findChildren<Frame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(before.size(), 2);
    // A QPointer turns null when its object is destroyed, so the old rows can be asked about
    // afterwards without touching freed memory. The newest document comes first, so index 0 is the
    // quotation.
    const QPointer<Frame> quotationRow = before[0];
    const QPointer<Frame> invoiceRow = before[1];

    addDocument(ada, "Receipt");
    // Changed directly in the store, so the page learns of it only through the refill.
    store().update_invoice_status(quotation, "Paid");
    page->load_saved_invoices();
    // Needed before the null check below, since a replaced row may still await its deletion.
    flushDeletes();

    EXPECT_EQ(listedRows(*page), (std::vector<std::string>{
                                     "Receipt|RCT-202403-0001|2024-03-05|Ada|Unpaid|KES100.00",
                                     "Quotation|QUO-202403-0001|2024-03-05|Ada|Paid|KES100.00",
                                     "Invoice|INV-202403-0001|2024-03-05|Ada|Unpaid|KES100.00"}));
    const QList<Frame*> after =
        page->list_body()->findChildren<Frame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(after.size(), 3);
    EXPECT_TRUE(quotationRow.isNull()); // its status changed: built again
    // The same widget as before and not merely an equal one.
    EXPECT_EQ(after[2], invoiceRow.data());
}

// A row inserted above older ones is created after them, so Qt's creation order would send Tab
// through the list in the wrong order.
TEST_F(InvoiceViewTest, TabGoesThroughTheRowsButtonsInTheOrderTheRowsStand) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    addDocument(ada, "Quotation"); // its row is built after the invoice's, above it
    page->load_saved_invoices();
    flushDeletes();

    std::vector<QWidget*> standing;
    for (QObject* child : page->list_body()->children())
        if (auto* row = qobject_cast<Frame*>(child))
            for (Button* button : row->findChildren<Button*>())
                standing.push_back(button);
    ASSERT_EQ(standing.size(), 3u + 5u);
    // The focus chain also contains widgets that Tab passes over, such as labels and frames. Only
    // those whose policy includes tab focus are stops.
    const auto tabStop = [](const QWidget* w) {
        return bool(w->focusPolicy() & Qt::TabFocus);
    };
    // Into the list from the tool row above it, not from somewhere below.
    QWidget* before = standing.front()->previousInFocusChain();
    while (!tabStop(before))
        before = before->previousInFocusChain();
    EXPECT_FALSE(page->invoice_list_frame()->isAncestorOf(before));
    EXPECT_TRUE(page->findChild<QWidget*>("document_tools")->isAncestorOf(before));

    std::vector<QWidget*> tabbed;
    // The chain is a ring. The walk ends when all buttons are found or when it is back at its
    // start, so a missing button gives a failed comparison and not an endless loop.
    for (QWidget* w = standing.front(); tabbed.size() < standing.size();) {
        if (tabStop(w) && page->list_body()->isAncestorOf(w))
            tabbed.push_back(w);
        w = w->nextInFocusChain();
        if (w == standing.front())
            break;
    }
    EXPECT_EQ(tabbed, standing);
}

TEST_F(InvoiceViewTest, StatusDialogNamesTheDocumentAndStartsAtItsStatus) {
    const std::int64_t invoice = addDocument(addCustomer("Ada"), "Invoice", "Partial");
    auto page = build<InvoiceView>();
    // Filled while the dialog is open, because its widgets are no longer available once the click
    // on the page returns.
    std::string named;
    std::string startsAt;
    StatusDialog::ScopedResponder look([&](StatusDialog& d) {
        named = d.documentLabel()->text().toStdString();
        startsAt = d.choice()->get().toStdString();
        d.updateButton()->click();
    });
    buttonIn(page->invoice_list_frame(), "Partial")->click();
    // The dialog names the document by its number and present status, and the choice starts at
    // that status.
    EXPECT_EQ(named, "INV-202403-0001 · Partial");
    EXPECT_EQ(startsAt, "Partial");
    EXPECT_EQ(statusOf(invoice), "Partial"); // Update at once changes nothing

    // Deleted behind the page's back, so its list still shows a row for a document that is gone.
    // The change must report this and not open the dialog.
    store().delete_invoice(invoice);
    page->change_status(invoice);
    EXPECT_EQ(shown().back(), "error|Error|Document not found");
}

TEST_F(InvoiceViewTest, DeleteAsksFirst) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t invoice = addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    // One answer for each attempt: the direct call is declined, the click on the row's button is
    // confirmed.
    services.yesNoAnswers = {false, true};
    const std::string question = "question|Confirm Delete|Are you sure you want to delete this "
                                 "document?\n\nThis cannot be undone!";
    page->delete_invoice(invoice);
    EXPECT_EQ(documentCount(), 1);
    buttonIn(page->invoice_list_frame(), "🗑️ Delete")->click();
    flushDeletes();
    EXPECT_EQ(documentCount(), 0);
    EXPECT_TRUE(store().debug_get_invoice_items(invoice).empty());
    // Both ways ask the same question, and only the confirmed one reports success.
    EXPECT_EQ(shown(), (std::vector<std::string>{question, question,
                                                 "info|Success|Document deleted successfully!"}));
    EXPECT_EQ(listedRows(*page), std::vector<std::string>{});
}

// A character that no font can draw does not stop the export; the success message names it.
TEST_F(InvoiceViewTest, ExportNamesTheCharactersNoFontCouldPrint) {
    addDocument(addCustomer("Ada 🙂"), "Invoice");
    // With the e-invoice data switched off, the message can be compared as a whole.
    store().set_attaches_einvoice_to_pdfs(false); // no word on the e-invoice data either
    auto page = build<InvoiceView>();
    const std::filesystem::path file = dir / "invoice.pdf";
    services.fileAnswers = {file};

    page->download_pdf();

    EXPECT_EQ(shown(), std::vector<std::string>{
                           "info|Success|Invoice saved to:\n" + file.string() +
                           "\n\nSome characters cannot be printed with the installed fonts and "
                           "show as boxes: 🙂"});
}

// Covers three outcomes of one export: a cancelled file dialog, a file that is written and opened,
// and a file that is written but not opened.
TEST_F(InvoiceViewTest, ExportAsksForTheFileThenWritesAndOpensIt) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, "Quotation");
    auto page = build<InvoiceView>();

    // No file answer is queued, which the fixture treats as a cancelled dialog. The options it was
    // opened with are recorded all the same.
    page->download_pdf(); // cancelled
    ASSERT_EQ(services.dialogs.size(), 1u);
    const FileDialogOptions& asked = services.dialogs[0].options;
    EXPECT_EQ(asked.title, "Save Document PDF");
    EXPECT_EQ(asked.defaultExtension, ".pdf");
    ASSERT_EQ(asked.fileTypes.size(), 1u);
    EXPECT_EQ(asked.fileTypes[0].description, "PDF Files");
    EXPECT_EQ(asked.fileTypes[0].pattern, "*.pdf");
    // The suggested file name is the number of the newest listed document.
    EXPECT_EQ(asked.initialFileName, "QUO-202403-0001.pdf");
    EXPECT_TRUE(shown().empty());

    const std::filesystem::path file = dir / "quote.pdf";
    services.fileAnswers = {file};
    // The row's own button exports that row's document, here the same one.
    buttonIn(page->invoice_list_frame(), "📄 PDF")->click();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"info|Success|Quotation saved to:\n" + file.string()});
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(services.openedFiles, std::vector<std::filesystem::path>{file});

    // The success box comes first; a viewer that does not open is reported after it, as
    // what it is: the file was saved.
    services.messages.clear();
    // The fixture now reports that no application took the file.
    services.openSucceeds = false;
    services.fileAnswers = {file};
    page->download_pdf();
    ASSERT_EQ(shown().size(), 2u);
    // rfind with position 0 matches only at the start of the text, so this tests the beginning of
    // the message. The message before the warning is the usual success.
    EXPECT_EQ(shown()[0].rfind("info|Success|", 0), 0u);
    EXPECT_EQ(shown()[1],
              "warning|Warning|The PDF was saved, but no application opened it:\n" + file.string());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(InvoiceViewTest, AFailingExportSaysWhyAndLeavesNoFile) {
    const std::int64_t ada = addCustomer("Ada");
    // A tax PIN that does not decrypt with this key stops the writer before it writes.
    store().cursor().execute("UPDATE customers SET tax_pin = 'not-a-token' WHERE id = ?", {ada});
    store().conn().commit();
    const std::int64_t invoice = addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    const std::filesystem::path file = dir / "invoice.pdf";
    services.fileAnswers = {file};
    page->download_specific_pdf(invoice);
    ASSERT_EQ(shown().size(), 1u);
    // Only the beginning is compared, since the reason that follows is the text of the error
    // thrown.
    EXPECT_EQ(shown()[0].rfind("error|Error|Failed to generate PDF:\n", 0), 0u);
    // A failed export may leave no file behind that could pass for a finished one.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(services.openedFiles.empty());

    services.messages.clear();
    // An id that no document has.
    page->download_specific_pdf(invoice + 100);
    EXPECT_EQ(shown(), std::vector<std::string>{"error|Error|Document not found"});
}

TEST_F(InvoiceViewTest, DownloadWithoutListedDocumentsWarns) {
    addDocument(std::nullopt, "Invoice"); // no customer: never listed, never exported
    auto page = build<InvoiceView>();
    page->download_pdf();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"warning|Warning|No documents found. Create one first."});
    // The warning comes before the user is asked for a file name.
    EXPECT_TRUE(services.dialogs.empty());
}

// An exception while the page loads its data must not escape the constructor.
TEST_F(InvoiceViewTest, AFailureWhileBuildingIsPrintedAndThePageStays) {
    // A products view without the page's columns: the store's set-up keeps it.
    store().conn().executeScript(
        "DROP TABLE products; CREATE VIEW products AS SELECT 1 AS id, 'x' AS name");
    // Has to exist before the page is built, as the error is printed during the construction.
    CaptureStdout out;
    InvoiceView page(nullptr);
    EXPECT_NE(out.text().find("InvoiceView Error: "), std::string::npos);
    EXPECT_NE(out.text().find("no such column: description"), std::string::npos);
    // The widgets exist although loading failed, so code that reaches them through the page still
    // finds them.
    EXPECT_NE(page.customer_combo(), nullptr);
    EXPECT_NE(page.invoice_list_frame(), nullptr);
}

// With "Protect issued invoices" on, an invoice's Delete offers a credit note, which the
// editor then holds: the invoice's customer, the invoice in the link box and its lines.
TEST_F(InvoiceViewTest, ProtectedInvoiceOffersACreditNoteInsteadOfDeleting) {
    const std::int64_t ada = addCustomer("Ada");
    // 2 x 100 and 1 x 50 make the 250 shown in the link entry further down.
    store().create_document(ada, {{"Chair", 2, 100, 200}, {"Lamp", 1, 50, 50}}, 0, 0);
    // With a single document in the store, the count is its id.
    const std::int64_t invoice = documentCount();
    store().set_protects_issued_invoices(true);
    auto page = build<InvoiceView>();
    services.yesNoAnswers = {true};
    buttonIn(page->invoice_list_frame(), "🗑️ Delete")->click();
    flushDeletes();

    // The yes was an answer to the credit note offer, so the invoice is still there and no credit
    // note is stored yet.
    EXPECT_EQ(documentCount(), 1);
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "question|Issue a credit note|Invoice INV-202403-0001 is issued and "
                           "cannot be deleted while \"Protect issued invoices\" is on.\n\n"
                           "Issue a credit note for its invoice instead?"});
    EXPECT_EQ(page->doc_type_var()->get(), "Credit Note");
    EXPECT_EQ(page->customer_combo()->currentText(), "Ada (0700)");
    EXPECT_EQ(page->link_doc_combo()->currentText(), "[1] INV: INV-202403-0001 (KES250.00)");
    // The link is set as though the user had picked the invoice, so the save can store it.
    EXPECT_EQ(page->selected_link_id(), invoice);
    ASSERT_EQ(page->items().size(), 2u);
    // The quantities and prices arrive as plain text without needless decimals, ready to be
    // edited.
    EXPECT_EQ(page->items()[0].qty->get(), "2");
    EXPECT_EQ(page->items()[1].price->get(), "50");

    // a partial credit: one chair, the lamp's row removed
    page->items()[0].qty->set("1");
    // Leaves one chair at 100, so the invoice's balance falls from 250 to 150.
    page->remove_item_row(page->items()[1].frame);
    flushDeletes();
    // Types the reason into the dialog that the save opens for a credit note.
    EntryDialog::ScopedResponder answer(typing({"One chair returned"}));
    services.messages.clear();
    page->save_invoice();
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "info|Success|Credit Note CN-202403-0001 saved successfully!"});
    EXPECT_DOUBLE_EQ(store().invoice_balance(invoice), 150);
    // The credit note is the second document, so the count is now its id.
    EXPECT_EQ(store().get_printed_document(documentCount()).document->credit_reason,
              "One chair returned");
    EXPECT_EQ(listedRows(*page)[0], "Credit Note|CN-202403-0001|2024-03-05|Ada|Issued|KES100.00");
}

// The rule is held by the store and not only by the page's Delete button, so the debug listing
// cannot get around it.
TEST_F(InvoiceViewTest, ProtectedStoreRefusesTheDebugDeleteAndQuotationsStillGo) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t invoice = addDocument(ada, "Invoice");
    const std::int64_t quotation = addDocument(ada, "Quotation");
    store().set_protects_issued_invoices(true);
    auto page = build<InvoiceView>();
    // Both questions are answered with yes, so the refusal that follows does not come from a
    // declined dialog.
    services.yesNoAnswers = {true, true};
    page->force_delete_invoice(invoice);
    page->delete_invoice(quotation);
    EXPECT_EQ(documentCount(), 1);
    const auto messages = shown();
    // A question and an outcome for each of the two deletions: first the invoice's error, then the
    // quotation's success.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_THAT(messages[1], ::testing::HasSubstr("error|Error|Failed to delete:\nAn issued "
                                                  "invoice cannot be deleted"));
    EXPECT_EQ(messages[3], "info|Success|Document deleted successfully!");
}

// Both requirements are checked before anything is written, the link first and the reason second.
TEST_F(InvoiceViewTest, ACreditNoteNeedsItsInvoiceAndAReason) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, "Invoice");
    auto page = build<InvoiceView>();
    page->doc_type_var()->set("Credit Note");
    pick(page->customer_combo(), "Ada (0700)");
    addRow(*page, {"Item", "1", "100"});
    // With no invoice linked the save stops before it asks for a reason, so no dialog needs an
    // answer yet.
    page->save_invoice();
    pick(page->link_doc_combo(), page->link_options().at(1));
    // A reason of nothing but a space counts as no reason.
    EntryDialog::ScopedResponder answer(typing({" "}));
    page->save_invoice();
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "error|Error|Please pick the invoice to credit in the link box",
                           "error|Error|A credit note needs a reason"}));
    // The one document is the invoice itself.
    EXPECT_EQ(documentCount(), 1);
}

TEST_F(InvoiceViewTest, AnInvoiceIsDueAfterTheTermOrOnTheDayTyped) {
    addCustomer("Ada");
    // Set before the page is built, so that its first suggestion already uses it: 14 days after
    // 2024-03-05 is 2024-03-19.
    store().setPaymentTermDays(14);
    auto page = filled({{"", "1", "10"}});
    EXPECT_EQ(page->due_date_entry()->get(), "2024-03-19");
    // Typed over the suggestion, and stored in its place.
    page->due_date_entry()->set("2024-04-30");
    page->save_invoice();
    EXPECT_EQ(store().latestBalances(1).front().due_date, "2024-04-30");
    EXPECT_EQ(page->due_date_entry()->get(), "2024-03-19") << "ready for the next invoice";

    // The save cleared the form, so it needs a customer and a row again; otherwise the refusal
    // would be about those and not about the date.
    pick(page->customer_combo(), "Ada (0700)");
    addRow(*page, {"", "1", "10"});
    page->due_date_entry()->set("next week");
    page->save_invoice();
    EXPECT_EQ(shown().back(),
              "error|Error|Due date must be a date as YYYY-MM-DD (e.g., 2024-04-04)");
    // Still the first invoice alone: the unreadable date was refused, not replaced by the term.
    EXPECT_EQ(documentCount(), 1);
}

TEST_F(InvoiceViewTest, OnlyInvoicesShowADueDate) {
    auto page = build<InvoiceView>();
    // isVisible is true only when the widget's window is shown too, so without this the first
    // check would fail for any type.
    page->show();
    EXPECT_TRUE(page->due_date_entry()->isVisible());
    page->doc_type_menu()->pick("Quotation");
    EXPECT_FALSE(page->due_date_entry()->isVisible());
    // Switching back must bring the entry in again, not only hide it once.
    page->doc_type_menu()->pick("Invoice");
    EXPECT_TRUE(page->due_date_entry()->isVisible());
}

} // namespace
} // namespace corvanta::testing
