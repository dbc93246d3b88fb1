// The kit's pieces for long lists on narrow windows: combo boxes over shared value models,
// cells that give way, rows that are cut instead of widening their page.

#include "kit/ComboBox.h"
#include "kit/Frame.h"
#include "kit/Placement.h"

#include <gtest/gtest.h>

#include <QStringListModel>

namespace corvanta {
namespace {

TEST(LongListsTest, ComboBoxesShareOneModelAndKeepTheirTypedText) {
    QStringListModel products({"Widget - $50.0", "Gadget - $12.5"});
    ComboBox first(nullptr), second(nullptr);
    first.set("typed");
    for (ComboBox* box : {&first, &second})
        box->shareValues(&products);
    EXPECT_EQ(first.currentText(), "typed");
    EXPECT_EQ(second.values(), (QStringList{"Widget - $50.0", "Gadget - $12.5"}));
    products.setStringList({"Bolt - $0.5"}); // one change reaches every box
    EXPECT_EQ(first.values(), QStringList{"Bolt - $0.5"});
    EXPECT_EQ(second.values(), QStringList{"Bolt - $0.5"});

    // Values of its own again, after sharing.
    first.set("kept");
    first.setValues({"None", "[1] QUO: QUO-202403-0001 ($5.00)"});
    EXPECT_EQ(first.values(), (QStringList{"None", "[1] QUO: QUO-202403-0001 ($5.00)"}));
    EXPECT_EQ(first.currentText(), "kept");
    EXPECT_EQ(products.stringList(), QStringList{"Bolt - $0.5"});
}

TEST(LongListsTest, ComboBoxOfManyValuesIsNotMeasuredByThem) {
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QString("Customer %1 with a rather long name (0700 %1)").arg(i);
    ComboBox box(nullptr, {"Select Customer"});
    const int width = box.sizeHint().width();
    box.setValues(many);
    EXPECT_EQ(box.count(), 10000);
    EXPECT_EQ(box.sizeHint().width(), width);
}

// The narrowest width a page holding one row of a 900 px cell can take.
int narrowestPage(bool clipped) {
    Frame page;
    QVBoxLayout* column = vstack(&page);
    auto* row = new Frame(&page);
    auto* wide = new Frame(row);
    wide->setFixedWidth(900);
    hstack(row)->addWidget(wide);
    if (clipped)
        clip_to_width(row);
    place(column, row);
    return page.minimumSizeHint().width();
}

TEST(LongListsTest, ClippedRowDoesNotWidenWhatHoldsIt) {
    EXPECT_EQ(narrowestPage(false), 900);
    EXPECT_EQ(narrowestPage(true), 0);
}

TEST(LongListsTest, DestroyingAPlacedWidgetDropsItsCell) {
    Frame list;
    QVBoxLayout* column = vstack(&list);
    auto* first = new Frame(&list);
    auto* second = new Frame(&list);
    place(column, first, Pad::xy(5, 2));
    place(column, second, Pad::xy(5, 2));
    destroy_placed(first);
    EXPECT_EQ(column->count(), 1);
    EXPECT_GE(column->itemAt(0)->layout()->indexOf(second), 0);
    EXPECT_EQ(first->parent(), nullptr);
    delete first; // the test owns it once it has left its parent
}

} // namespace
} // namespace corvanta
