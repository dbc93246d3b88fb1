// What the kit makes every page look like: thin scroll bars, emoji icons on buttons, the one
// rule for corners, header strips apart from their lists, and columns that shrink.
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/ColumnRow.h"
#include "kit/HeaderStrip.h"
#include "kit/Label.h"
#include "kit/Palette.h"
#include "kit/Placement.h"
#include "kit/RowList.h"
#include "kit/ScrollBarStyle.h"
#include "kit/ScrollableFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace corvanta {
namespace {

class LookTest : public ::testing::TestWithParam<const char*> {
protected:
    // Runs before the test body, so widgets made there start out in the mode under test.
    void SetUp() override { set_appearance_mode(GetParam()); }
    void TearDown() override { set_appearance_mode("Light"); }
    const Palette& colors() const { return get_current_colors(); }
};

// The brightest and darkest lightness inside a rectangle of an image.
std::pair<int, int> lightnessRange(const QImage& image, const QRect& area) {
    // The limits start at the wrong ends, so the first pixel sets both. An empty area would give
    // {255, 0}.
    int low = 255, high = 0;
    // QRect's bottom and right are the last pixels inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int l = image.pixelColor(x, y).lightness();
            low = std::min(low, l);
            high = std::max(high, l);
        }
    return {low, high};
}

TEST_P(LookTest, ListScrollBarIsThinWithoutArrowsAndItsThumbStandsOut) {
    RowList list(nullptr, 50, Pad::xy(0, 2), colors()["bg_secondary"]);
    list.setRowFactory([](int, QWidget* parent) { return new Frame(parent); });
    list.resize(400, 300);
    list.show();
    // 100 slots of 54 px make 5400 px in a view of 300, so the scroll bar has to appear.
    list.setRowCount(100);
    QApplication::processEvents();

    QScrollBar* bar = list.scrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), ScrollBarStyle::THICKNESS);
    // QScrollBar fills in its own style option in a protected method, so the test copies the bar's
    // state by hand. The thumb's place and length come from the range, page step and position set
    // here.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = bar->value();
    for (auto part : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
        EXPECT_TRUE(
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).isEmpty());
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    // The bar is at its lowest value, and with no arrow above it the thumb begins at the very
    // edge.
    EXPECT_EQ(thumb.top(), 0);
    // In proportion, 300 of 5400 px would make a thumb of about 17 px. The style must therefore
    // keep it from getting shorter than 32 px.
    EXPECT_GE(thumb.height(), 32);

    const QImage shot = list.grab().toImage();
    // The thumb's rectangle is relative to the bar while the picture is of the whole list, so the
    // bar's own position is added.
    const QPoint middle = bar->geometry().topLeft() + QPoint(bar->width() / 2, thumb.center().y());
    const int background = QColor(colors()["bg_secondary"]).lightness();
    EXPECT_GT(std::abs(shot.pixelColor(middle).lightness() - background), 40);
    // Beyond the thumb the bar shows the list's own colour: no groove of another shade.
    const QPoint below = bar->geometry().topLeft() + QPoint(bar->width() / 2, thumb.bottom() + 20);
    EXPECT_EQ(shot.pixelColor(below).name(), colors()["bg_secondary"]);
}

TEST_P(LookTest, ScrollableFramesAndCombosTakeTheSameBars) {
    ScrollableFrame frame(nullptr, colors()["bg_secondary"]);
    // The cast tells that the bar's style object itself is a ScrollBarStyle, not merely that it
    // looks like one.
    EXPECT_NE(dynamic_cast<ScrollBarStyle*>(frame.scrollArea()->verticalScrollBar()->style()),
              nullptr);
    EXPECT_NE(dynamic_cast<ScrollBarStyle*>(frame.scrollArea()->horizontalScrollBar()->style()),
              nullptr);
}

TEST_P(LookTest, ButtonDrawsItsLeadingEmojiAsAReadableIconAtTheTextsHeight) {
    // Text and fill in one colour: whatever else shows is the icon and its disc.
    const QString blue = colors()["accent_blue"];
    Button button(nullptr, "👥 Customers", blue, blue);
    button.resize(180, 28);
    const QImage shot = button.grab().toImage();
    QRect icon;
    // Grows a rectangle around every pixel that is not blue. The outer 4 columns and 3 rows are
    // left out, because the rounded corners and their smoothed edges also differ from the fill and
    // would stretch it to the whole button.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != QColor(blue) && x > 3 && x < shot.width() - 4 && y > 2 &&
                y < shot.height() - 3)
                icon |= QRect(x, y, 1, 1);
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_GE(icon.height(), QFontMetrics(button.font()).height());
    // The disc behind it is light, so that a blue emoji stays readable on a blue button.
    EXPECT_GT(lightnessRange(shot, icon).second, 200);
    // The size hint has to hold the text, the icon and at least 24 px for the gap and the margins.
    EXPECT_GE(button.sizeHint().width(),
              QFontMetrics(button.font()).horizontalAdvance("Customers") + icon.width() + 24);
}

TEST_P(LookTest, ListsHeaderStripsAndRowsRoundTheirCornersAlike) {
    RowList list(nullptr, 50);
    ScrollableFrame frame(nullptr);
    HeaderStrip strip(nullptr, colors(), {{"Name", 100}}, 10);
    for (const QWidget* w : std::initializer_list<const QWidget*>{&list, &frame, &strip}) {
        auto* copy = const_cast<QWidget*>(w);
        // All three are Frames, so one black fill makes their corners comparable. Pixel (0, 0)
        // must be cut away by the rounding, while (95, 36), a few pixels in from the opposite
        // corner, must be filled, which keeps the radius small.
        static_cast<Frame*>(copy)->setFillColor("#000000");
        copy->resize(100, 40);
        const QImage shot = copy->grab().toImage();
        EXPECT_NE(shot.pixelColor(0, 0), QColor("#000000")) << "corner painted square";
        EXPECT_EQ(shot.pixelColor(95, 36), QColor("#000000"));
    }
}

TEST_P(LookTest, HeaderStripStandsApartFromTheListBelowIt) {
    HeaderStrip strip(nullptr, colors(), {{"Invoice ID", 150}, {"Amount", 100}}, 10);
    EXPECT_EQ(strip.height(), 40);
    EXPECT_EQ(strip.fillColor(), colors()["header_bg"]);
    strip.resize(400, 40);
    const QImage shot = strip.grab().toImage();
    // Its top edge differs from bg_secondary: by its fill in Light, by a rule in Dark.
    EXPECT_NE(shot.pixelColor(200, 0).name(), colors()["bg_secondary"]);
    // Row 39 is the last of the 40 px, where the strip meets the list.
    EXPECT_NE(shot.pixelColor(200, 39).name(), colors()["bg_secondary"]);
}

INSTANTIATE_TEST_SUITE_P(Modes, LookTest, ::testing::Values("Light", "Dark"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ColumnRowTest, ShrinksEveryColumnInProportionAndFollowersLineUp) {
    Frame page;
    // The columns need 150 + 100 + 200 = 450 px, and 10 px on either side of each adds 60, so
    // nothing shrinks from a width of 510 on.
    auto* header = new ColumnRow(&page, {150, 100, 200}, 10);
    auto* row = new ColumnRow(&page, {150, 100, 200}, 10);
    std::vector<Label*> titles;
    for (const char* t : {"Invoice ID", "Date", "Customer"}) {
        titles.push_back(new Label(nullptr, t));
        // An elided label has a minimum width of 0 and so does not stop its column from shrinking.
        titles.back()->setElided(true);
        header->addCell(titles.back());
        row->addCell(new Label(nullptr, QString(t) + " cell"));
    }
    // On its own the row would shrink its columns to fit 498 px and drift away from the titles.
    // Following the header, it takes over the header's widths instead.
    row->followColumnsOf(header);
    page.show();
    header->setGeometry(0, 0, 510, 40);
    row->setGeometry(0, 40, 498, 40); // a scroll bar beside it
    EXPECT_EQ(header->columnWidths(), (std::vector<int>{150, 100, 200}));
    EXPECT_EQ(row->columnWidths(), header->columnWidths());

    // The 60 px of padding stay as they are; the remaining 225 px are half of 450, so each column
    // is halved.
    header->resize(60 + 225, 40); // half the room the columns need
    EXPECT_EQ(header->columnWidths(), (std::vector<int>{75, 50, 100}));
    EXPECT_EQ(row->columnWidths(), header->columnWidths());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(titles[i]->x(), row->findChildren<Label*>()[i]->x());
    // Left padding 10, the first column 75, 20 between columns, the second 50 and 20 again put the
    // third title at 175.
    EXPECT_EQ(titles[2]->x(), 10 + 75 + 20 + 50 + 20);
    EXPECT_EQ(titles[2]->width(), 100);
}

TEST(ColumnRowTest, ACellWithoutALayoutKeepsItsOwnHeightCentred) {
    ColumnRow row(nullptr, {100, 120}, 2);
    row.setFixedHeight(45);
    auto* text = new Label(nullptr, "Invoice");
    // A plain Frame without a layout gives the row no usable hint, so its fixed size has to count.
    auto* buttons = new Frame; // places its children by hand: no size hint
    buttons->setFixedSize(120, 30);
    row.addCell(text);
    row.addCell(buttons);
    row.resize(300, 45);
    row.show();
    EXPECT_EQ(row.sizeHint().height(), 30);
    // The second cell starts after the first column and three paddings of 2, at 106. The 15 px of
    // spare height are halved in whole numbers, which puts it at 7.
    EXPECT_EQ(buttons->geometry(), QRect(2 + 100 + 2 + 2, (45 - 30) / 2, 120, 30));
    EXPECT_EQ(text->height(), text->sizeHint().height());
}

struct ShrinkCase {
    const char* name;
    int width;
    std::vector<int> widths;
};

class ColumnRowShrinkTest : public ::testing::TestWithParam<ShrinkCase> {};

// Columns of 100 and 150 px and a kept one of 200, 10 px either side of each; the middle
// column gives way first, down to 50 px.
TEST_P(ColumnRowShrinkTest, TheFirstGivesWayThenAllButTheKeptShrinkAlike) {
    ColumnRow row(nullptr, {100, 150, 200}, 10);
    // Columns are counted from 0, so this keeps the 200 px one and the next line names the 150 px
    // one.
    row.keepWidth(2);
    row.giveWayFirst(1, 50);
    row.resize(GetParam().width, 40);
    EXPECT_EQ(row.columnWidths(), GetParam().widths);
}

// Padding takes 60 px of each width. At 460, 400 px are left and the middle column gives up the
// missing 50; at 410 it has reached its floor of 50. At 335, 275 less the kept 200 leaves 75 for
// 100 + 50, so both are halved to 50 and 25. At 100 the kept column alone is too wide and the
// others go to 0.
const ShrinkCase shrinkCases[] = {{"Roomy", 510, {100, 150, 200}},
                                  {"FirstGivesWay", 460, {100, 100, 200}},
                                  {"FirstAtItsFloor", 410, {100, 50, 200}},
                                  {"AllShrink", 335, {50, 25, 200}},
                                  {"NoRoomLeft", 100, {0, 0, 200}}};

INSTANTIATE_TEST_SUITE_P(Cases, ColumnRowShrinkTest, ::testing::ValuesIn(shrinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LabelTest, AnElidedLabelEndsInAnEllipsisAndTellsItsTextInTheTooltip) {
    Label label(nullptr, "Jane Doe-Smithington");
    label.setElided(true);
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    // The exact size hint is the edge case: the whole text must fit in it with no ellipsis.
    label.resize(label.sizeHint());
    label.show();
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());
    label.resize(40, label.height());
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.toolTip(), "Jane Doe-Smithington");
    // The tooltip must go again once the text fits, not only appear when it is cut.
    label.resize(400, label.height());
    EXPECT_TRUE(label.toolTip().isEmpty());
}

} // namespace
} // namespace corvanta
