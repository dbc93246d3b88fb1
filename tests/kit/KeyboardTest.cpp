// The keyboard paths of the kit: focus and focus rings of buttons, Enter and Escape in the
// dialogs, and the scrolling keys of the long lists.
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/EntryDialog.h"
#include "kit/Label.h"
#include "kit/Palette.h"
#include "kit/Placement.h"
#include "kit/RowList.h"
#include "kit/StatusDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace corvanta {
namespace {

// The tests below rely on this order: entry 0 is the name, entry 1 the phone and entry 2 the
// email.
const std::vector<std::string> fields = {"Name", "Phone", "Email"};

// Keyboard focus exists only in the active window, so tests that build their own window call this
// before they set focus or send keys. It waits until the window system has really activated the
// window. ASSERT_TRUE needs a function that returns void, which is why nothing is handed back.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The fill is a palette key, or "theme" for a button that is given a null colour instead of one
// from the palette.
struct RingCase {
    const char* name;
    const char* mode;
    const char* fill;
};

class FocusRingTest : public ::testing::TestWithParam<RingCase> {
protected:
    // The appearance mode belongs to the whole process, so a Dark case would leak into later tests
    // without this reset.
    void TearDown() override { set_appearance_mode("Light"); }
};

// The ring is drawn 2 to 4 px inside the edge, where an unfocused button shows its plain fill.
TEST_P(FocusRingTest, ShowsAfterTabButNotAfterAClick) {
    // The mode comes before the palette lookup and before any widget is built, because both take
    // the colours of the mode that is current at that moment.
    set_appearance_mode(GetParam().mode);
    const Palette& colors = get_current_colors();
    Frame window(nullptr, colors["bg_secondary"]);
    window.resize(300, 100);
    // This button only gives Tab a place to start from. Qt's tab order follows construction, so it
    // has to be built before the button under test.
    auto* first = new Button(&window, "First");
    auto* button =
        new Button(&window, "Save",
                   GetParam().fill == std::string("theme") ? QString() : colors[GetParam().fill],
                   fixed_colors::BUTTON_TEXT);
    first->setGeometry(10, 10, 100, 28);
    button->setGeometry(120, 10, 100, 28);
    showActive(window);
    // Each call paints the button afresh. The point is 3 px in from the left edge, within the
    // ring, and half way down the 28 px height, clear of the rounded corners.
    const auto ringPixel = [&] {
        return button->grab().toImage().pixelColor(3, 14);
    };
    const QColor plain = ringPixel();

    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    const QColor ring = ringPixel();
    // The difference is taken without its sign, since the ring may be lighter or darker than the
    // fill. Lightness runs from 0 to 255, so 60 asks for a contrast that is plain to see.
    EXPECT_GT(std::abs(ring.lightness() - plain.lightness()), 60)
        << plain.name().toStdString() << " vs " << ring.name().toStdString();

    // Qt sends no new focus event to a widget that already has the focus. Without dropping it
    // first, the mouse reason would never reach the button and the ring from Tab would stay.
    button->clearFocus();
    button->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(ringPixel(), plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusRingTest,
                         ::testing::Values(RingCase{"LightGreen", "Light", "accent_green"},
                                           RingCase{"DarkRed", "Dark", "accent_red"},
                                           RingCase{"LightTheme", "Light", "theme"},
                                           RingCase{"DarkTheme", "Dark", "theme"}),
                         [](const auto& info) { return info.param.name; });

// Return and the keypad's Enter are two different key codes in Qt, so both are sent. With Space
// that makes three keys, each worth exactly one click.
TEST(ButtonKeysTest, SpaceAndEnterPressTheFocusedButton) {
    Frame window;
    auto* button = new Button(&window, "Go");
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    showActive(window);
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 3);
}

struct DialogKeyCase {
    const char* name;
    // Run inside the open dialog; presses keys.
    std::function<void(EntryDialog&)> keys;
    // One text per field when the dialog is saved, or nullopt when it is cancelled.
    std::optional<std::vector<std::string>> expected;
};

class EntryDialogKeysTest : public ::testing::TestWithParam<DialogKeyCase> {};

TEST_P(EntryDialogKeysTest, EnterSavesAndEscapeCancels) {
    // The responder must be in place before ask, which returns only after the dialog has been
    // answered. Entry 1 is left alone on purpose, to see what an untouched field gives.
    EntryDialog::ScopedResponder answer([](EntryDialog& d) {
        d.entries()[0]->setText("Ada");
        d.entries()[2]->setText("ada@example.com");
        GetParam().keys(d);
    });
    EXPECT_EQ(EntryDialog::ask(nullptr, "Add Customer", fields), GetParam().expected);
}

// The untouched phone field comes back as an empty text in its own place, so the result still has
// one element per field.
const std::vector<std::string> typed = {"Ada", "", "ada@example.com"};

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryDialogKeysTest,
    ::testing::Values(
        DialogKeyCase{"EnterInFirstField",
                      [](EntryDialog& d) { QTest::keyClick(d.entries()[0], Qt::Key_Return); },
                      typed},
        DialogKeyCase{"KeypadEnterInLastField",
                      [](EntryDialog& d) {
                          QTest::keyClick(d.entries()[2], Qt::Key_Enter, Qt::KeypadModifier);
                      },
                      typed},
        DialogKeyCase{"EscapeInAField",
                      [](EntryDialog& d) { QTest::keyClick(d.entries()[1], Qt::Key_Escape); },
                      std::nullopt},
        DialogKeyCase{"EnterOnFocusedCancel",
                      [](EntryDialog& d) {
                          // With Cancel focused, Return must press that button rather than save,
                          // although the fields have been filled in.
                          d.cancelButton()->setFocus(Qt::TabFocusReason);
                          QTest::keyClick(d.cancelButton(), Qt::Key_Return);
                      },
                      std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(EntryDialogKeysTest, TabGoesThroughTheEntriesThenSaveAndCancel) {
    std::vector<QWidget*> visited;
    EntryDialog::ScopedResponder answer([&](EntryDialog& d) {
        d.entries()[0]->setFocus(Qt::TabFocusReason);
        // The focus is noted before each Tab and once more after the fifth. Three entries and two
        // buttons make five stops, so the sixth note shows the focus wrapping round to the first
        // entry.
        for (int i = 0; i < 5; ++i) {
            visited.push_back(d.focusWidget());
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        }
        visited.push_back(d.focusWidget());
        EXPECT_EQ(visited,
                  (std::vector<QWidget*>{d.entries()[0], d.entries()[1], d.entries()[2],
                                         d.saveButton(), d.cancelButton(), d.entries()[0]}));
        d.cancelButton()->click();
    });
    EntryDialog::ask(nullptr, "Add Customer", fields);
    // The comparison above sits in the responder and would be skipped without a sound if that
    // never ran. The size proves that it did.
    EXPECT_EQ(visited.size(), 6u);
}

TEST(StatusDialogKeysTest, SpacePicksAChoiceAndEnterUpdates) {
    StatusDialog::ScopedResponder answer([](StatusDialog& d) {
        d.radioButtons()[1]->setFocus(Qt::TabFocusReason);
        // Space checks the focused radio button, and Return then confirms the dialog from there
        // without the focus moving to a button.
        QTest::keyClick(d.radioButtons()[1], Qt::Key_Space);
        QTest::keyClick(d.radioButtons()[1], Qt::Key_Return);
    });
    EXPECT_EQ(StatusDialog::ask(nullptr), "Partial");
}

class RowListKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A row of 50 px with 2 px above and below takes a slot of 54 px. The factory is set
        // before the count because setRowCount is what makes the list build rows.
        list = std::make_unique<RowList>(nullptr, 50, Pad::xy(0, 2));
        list->setRowFactory([](int i, QWidget* parent) {
            auto* row = new Frame(parent, "#e8e8e8");
            auto* button = new Button(row, QString("Delete %1").arg(i));
            place(hstack(row), button);
            return row;
        });
        list->resize(600, 300);
        showActive(*list);
        list->setRowCount(1000);
        // Focus by mouse shows no ring, which gives the ring test its starting point.
        list->setFocus(Qt::MouseFocusReason);
    }
    int offset() const { return list->scrollBar()->value(); }
    std::unique_ptr<RowList> list;
};

TEST_F(RowListKeysTest, ArrowsPagesHomeAndEndScrollAndKeepTheListVirtual) {
    const int slot = 54;
    const int page = list->scrollBar()->pageStep();
    const int end = list->scrollBar()->maximum();
    // The bar counts pixels, not rows: 1000 slots of 54 px are 54000 px, and the last position is
    // one page short of that.
    EXPECT_EQ(end, 1000 * slot - page);
    struct Step {
        Qt::Key key;
        int expected;
    };
    // The steps run on from each other, so each expected offset is the result of all the keys
    // before it. Two Downs and an Up leave 54, from which PageDown goes to 54 + page. Down at the
    // end and Up at the top must not move the list.
    const Step steps[] = {{Qt::Key_Down, slot},   {Qt::Key_Down, 2 * slot},
                          {Qt::Key_Up, slot},     {Qt::Key_PageDown, slot + page},
                          {Qt::Key_PageUp, slot}, {Qt::Key_End, end},
                          {Qt::Key_Down, end},    {Qt::Key_Home, 0},
                          {Qt::Key_Up, 0},        {Qt::Key_PageDown, page}};
    for (const Step& s : steps) {
        QTest::keyClick(list.get(), s.key);
        EXPECT_EQ(offset(), s.expected) << QKeySequence(s.key).toString().toStdString();
        // About six slots of 54 px fit in the 300 px view, so 20 leaves room for spare rows but
        // not for rows piling up as the list scrolls.
        EXPECT_LT(list->builtRowCount(), 20);
    }
}

TEST_F(RowListKeysTest, ARingShowsTheFocusThatCameByKeyboard) {
    const auto edge = [this] {
        return list->grab().toImage().pixelColor(1, list->height() / 2).name();
    };
    // QColor::name gives lower case hex while the palette may use capitals, so the two would never
    // match without this.
    const QString blue = get_current_colors()["accent_blue"].toLower();
    EXPECT_NE(edge(), blue); // focused by a click in SetUp
    list->clearFocus();
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edge(), blue);
    list->row(0)->findChild<Button*>()->setFocus(Qt::TabFocusReason);
    EXPECT_NE(edge(), blue); // the button shows its own ring now
}

TEST_F(RowListKeysTest, KeysOnARowsButtonScrollTheListAndTheFocusStaysInIt) {
    auto* button = list->row(0)->findChild<Button*>();
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_PageDown);
    EXPECT_EQ(offset(), list->scrollBar()->pageStep());
    // The key goes to whichever widget has the focus now, not to the button: its row may have
    // scrolled out of view and been removed, and the pointer with it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(offset(), list->scrollBar()->maximum());
    // The row with the focus has gone; the list holds it now and still takes the keys.
    EXPECT_EQ(list->row(0), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), list.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(offset(), 0);
}

} // namespace
} // namespace corvanta
