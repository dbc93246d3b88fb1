// The Invoices editor from the keyboard: Tab in the order the fields stand on screen, and
// the shortcuts its buttons name in their tooltips.

#include "PageTestFixture.h"

#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "views/InvoiceView.h"

#include <QApplication>
#include <QTest>

namespace corvanta::testing {
namespace {

class InvoiceViewKeysTest : public PageTest {
protected:
    // The widgets are set up in the constructor, so the window check is an EXPECT: the ASSERT
    // macros return from their function and do not compile in a constructor. The customer is
    // stored before the page is built so that its box can list her.
    InvoiceViewKeysTest() {
        store().add_customer("Ada", "0700", "", "", std::nullopt);
        page = build<InvoiceView>();
        page->resize(1000, 900);
        page->show();
        page->activateWindow();
        // Qt has a focus widget only while one of its windows is active, so without this wait
        // focusWidget() could be null in each test below.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // The widget the keyboard is in: a box's own text field counts as the box.
    QWidget* focused() const {
        QWidget* focus = QApplication::focusWidget();
        for (const InvoiceView::ItemRow& row : page->items())
            if (focus && row.combo->isAncestorOf(focus))
                return row.combo;
        if (focus && page->customer_combo()->isAncestorOf(focus))
            return page->customer_combo();
        // Null when nothing has the keyboard, and the plain widget for entries and buttons.
        return focus;
    }

    // Sends the key to whatever has the focus at that moment, so a test has to place the focus
    // before its first press.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    std::unique_ptr<InvoiceView> page;
};

TEST_F(InvoiceViewKeysTest, AddingARowPutsTheKeyboardInItsProductBox) {
    // Space clicks a focused button, so the first row comes from the button and the second from
    // the shortcut, pressed inside the first row's box.
    page->add_item_button()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_EQ(page->items().size(), 1u);
    EXPECT_EQ(focused(), page->items().back().combo);
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(page->items().size(), 2u);
    EXPECT_EQ(focused(), page->items().back().combo);
}

TEST_F(InvoiceViewKeysTest, TabGoesFromTheCustomerThroughEveryRowToTaxDiscountAndSave) {
    page->add_item_row();
    page->add_item_row();
    const auto& rows = page->items();
    const std::vector<QWidget*> expected = {
        page->add_item_button(), rows[0].combo,       rows[0].qty,       rows[0].price,
        rows[1].combo,           rows[1].qty,         rows[1].price,     page->tax_entry(),
        page->discount_entry(),  page->save_button(), page->pdf_button()};
    // The walk starts one stop before the expected list, so the first Tab must land on the add
    // button.
    page->customer_combo()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> stops;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        stops.push_back(focused());
    }
    EXPECT_EQ(stops, expected);
    // And back again.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // The eleven Tabs ended on the PDF button, the last expected stop, so one step back is the
    // save button.
    EXPECT_EQ(focused(), page->save_button());
}

// The rows are created after the tax entry, so Qt's default order, which follows creation, would
// put them behind it.
TEST_F(InvoiceViewKeysTest, ARowAddedLaterStandsInTheTabOrderWhereItShows) {
    page->add_item_row();
    page->add_item_row();
    page->items().front().price->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), page->items().back().combo);
    page->items().back().price->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), page->tax_entry());
}

TEST_F(InvoiceViewKeysTest, CtrlSSavesCtrlPDownloadsAndCtrlEnterAddsARow) {
    // From the list as well as from the editor.
    page->discount_entry()->setFocus(Qt::TabFocusReason);
    // No customer is picked, so the refusal proves that the shortcut reached the save, without
    // storing a document.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shown(), (std::vector<std::string>{"error|Error|Please select a customer"}));
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shown().back(), "warning|Warning|No documents found. Create one first.");
    // Key_Enter with the keypad modifier is the number pad's Enter; the main keyboard's Key_Return
    // is pressed in the first test.
    press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(page->items().size(), 1u);
}

TEST_F(InvoiceViewKeysTest, TooltipsNameTheShortcuts) {
    EXPECT_TRUE(page->save_button()->toolTip().contains("Ctrl+S"));
    EXPECT_TRUE(page->pdf_button()->toolTip().contains("Ctrl+P"));
    EXPECT_TRUE(page->add_item_button()->toolTip().contains("Ctrl+Enter"));
}

} // namespace
} // namespace corvanta::testing
