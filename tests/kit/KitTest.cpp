/*
 * Checks single widgets of the kit and its virtual row list, one behaviour to a test: what a field
 * reads back, when a pick is reported, how paddings add up and when removed widgets die. Most
 * widgets are built without a parent and owned by the test. The row list tests share a fixture
 * whose factory counts the rows it builds, so they can tell how much work a change of count or
 * offset caused.
 */
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Placement.h"
#include "kit/RowList.h"
#include "kit/ScrollableFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

namespace corvanta {
namespace {

// Widgets given to deleteLater wait for a DeferredDelete event, which processEvents does not
// deliver outside a running event loop. Sending those events here, for all objects, makes the
// deletion happen at a known point.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(KitTest, EntryShowingItsPlaceholderReadsEmpty) {
    Entry entry(nullptr, "Qty");
    EXPECT_EQ(entry.get(), "");
    entry.set("3");
    EXPECT_EQ(entry.get(), "3");
}

TEST(KitTest, LabelNeverReadsItsTextAsMarkup) {
    Label label(nullptr, "<b>Ada</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(KitTest, ComboBoxReportsAPickButNotTyping) {
    ComboBox combo(nullptr, {"Ada - 555", "Bob - 777"});
    std::vector<QString> picks;
    QObject::connect(&combo, &ComboBox::picked, [&](const QString& v) { picks.push_back(v); });
    combo.show();
    combo.set("");
    combo.lineEdit()->setFocus();
    for (QString key : {"B", "o", "b", " ", "-", " ", "7", "7", "7"}) {
        // A line edit inserts the text of the event, so a key code of 0 is enough for typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(combo.lineEdit(), &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo.lineEdit(), &enter);
    // The typed text equals one of the values and Return confirms it, yet neither counts as a
    // pick.
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(combo.get(), "Bob - 777");

    emit combo.textActivated("Ada - 555"); // what a pick from the popup sends
    EXPECT_EQ(picks, std::vector<QString>{"Ada - 555"});
}

TEST(KitTest, OptionMenuPickSetsTheVariableThenRunsTheCommand) {
    TextVariable type("Invoice");
    QString seenByCommand;
    // The command joins its argument to what the variable holds at that moment. Were it run before
    // the variable was set, it would see "Receipt/Invoice".
    OptionMenu menu(nullptr, {"Invoice", "Receipt"}, &type,
                    [&](const QString& v) { seenByCommand = v + "/" + type.get(); });
    menu.pick("Receipt");
    EXPECT_EQ(seenByCommand, "Receipt/Receipt");
    EXPECT_EQ(menu.text(), "Receipt");
    type.set("Quotation");
    EXPECT_EQ(menu.text(), "Quotation");
}

TEST(KitTest, PaddingsOfNeighboursAddUp) {
    Frame page;
    QVBoxLayout* column = vstack(&page);
    column->setAlignment(Qt::AlignTop);
    auto* first = new Frame(&page);
    first->setFixedHeight(40);
    auto* second = new Label(&page, "left");
    place(column, first, Pad::xy(20, 10));
    place(column, second, {20, 10, 20, 0}, Qt::AlignLeft);
    page.resize(400, 300);
    page.show();
    QApplication::processEvents();
    // The width is 400 less 20 on either side.
    EXPECT_EQ(first->geometry(), QRect(20, 10, 360, 40));
    // The first frame ends at 10 + 40 = 50. Its lower padding of 10 and the label's upper padding
    // of 10 both count, so the label starts at 70.
    EXPECT_EQ(second->pos(), QPoint(20, 10 + 40 + 10 + 10));
    EXPECT_EQ(second->width(), second->sizeHint().width());
}

TEST(KitTest, DestroyChildrenRemovesThemAtOnceAndDeletesThemLater) {
    ScrollableFrame list(nullptr);
    // QPointer turns null when its widget is deleted, so the test can ask about the row without
    // touching freed memory.
    QPointer<Frame> row = new Frame(list.body());
    new Label(row, "cell");
    place(list.bodyLayout(), row);
    list.clear();
    EXPECT_TRUE(list.body()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(list.bodyLayout()->count(), 0);
    flushDeletes();
    EXPECT_TRUE(row.isNull());
}

class RowListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<RowList>(nullptr, 50, Pad::xy(0, 2));
        list->setRowFactory([this](int i, QWidget* parent) {
            ++built;
            auto* row = new Frame(parent, "#e8e8e8");
            place(hstack(row), new Label(row, QString("row %1").arg(i)));
            return row;
        });
        list->resize(600, 300);
        list->show();
        QApplication::processEvents();
    }
    std::unique_ptr<RowList> list;
    int built = 0;
};

TEST_F(RowListTest, BuildsOnlyTheRowsInViewAndAFew) {
    list->setRowCount(10000);
    EXPECT_EQ(list->rowCount(), 10000);
    EXPECT_LT(list->builtRowCount(), 20);
    EXPECT_LT(built, 20);
    ASSERT_NE(list->row(0), nullptr);
    EXPECT_EQ(list->row(0)->findChild<Label*>()->text(), "row 0");
    // Row 1 has its slot at 54 px, and its frame starts below the 2 px of padding.
    EXPECT_EQ(list->row(1)->geometry().top(), 54 + 2);
    EXPECT_EQ(list->row(9999), nullptr);
    EXPECT_TRUE(list->scrollBar()->isVisible());
}

TEST_F(RowListTest, ScrollingBuildsTheRowsThatComeIntoView) {
    list->setRowCount(10000);
    list->scrollToRow(5000);
    ASSERT_NE(list->row(5000), nullptr);
    EXPECT_EQ(list->row(5000)->findChild<Label*>()->text(), "row 5000");
    // The offset is 5000 × 54, so the row's slot is at the top of the view and only its padding
    // lies above it.
    EXPECT_EQ(list->row(5000)->geometry().top(), 2);
    EXPECT_EQ(list->row(0), nullptr);
    EXPECT_LT(list->builtRowCount(), 20);
}

TEST_F(RowListTest, ANewCountRebuildsEveryRow) {
    list->setRowCount(3);
    // A plain pointer could mislead here, as a new row might be given the address of a deleted
    // one. QPointer becomes null instead.
    QPointer<QWidget> old = list->row(0);
    list->setRowCount(2);
    EXPECT_NE(list->row(0), old.data());
    EXPECT_EQ(list->row(2), nullptr);
    // Two slots take 108 px of the 300, so there is nothing to scroll.
    EXPECT_FALSE(list->scrollBar()->isVisible());
    list->setRowCount(0);
    EXPECT_EQ(list->builtRowCount(), 0);
}

TEST_F(RowListTest, AFactoryThatThrowsLeavesTheListUsable) {
    // The return type is spelled out because a body that only throws would be deduced as void.
    list->setRowFactory([](int, QWidget*) -> QWidget* { throw std::runtime_error("no row"); });
    EXPECT_THROW(list->setRowCount(5), std::runtime_error);
    EXPECT_EQ(list->builtRowCount(), 0);
    list->setRowFactory([](int, QWidget* parent) { return new Frame(parent); });
    list->setRowCount(5);
    // Five slots take 270 px and fit in the view, so all of them are built.
    EXPECT_EQ(list->builtRowCount(), 5);
}

} // namespace
} // namespace corvanta
