/*
 * Checks the two palettes, the mode that chooses between them and the recolouring of an open page.
 * The mode is state of the whole process, so the fixtures put it back after each test. For the
 * recolouring, a page with one widget of several kinds is built in Light and the mode is switched
 * to Dark; the widgets keep their old colours until refresh_colors walks through them, and the
 * tests then compare each with the new palette.
 */
#include "kit/Palette.h"
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Page.h"
#include "kit/Placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QStyle>

#include <stdexcept>

namespace corvanta {
namespace {

// Every test leaves the process in the Light mode it starts in.
class AppearanceTest : public ::testing::Test {
protected:
    void TearDown() override { set_appearance_mode("Light"); }
};

TEST(PaletteTest, BothPalettesHoldExactlyTheFourteenKeysAsHexColours) {
    // The list is compared in order as well as in content. It is sorted by character code, where a
    // hyphen comes before an underscore, so "text-primary" stands ahead of "text_muted". A new key
    // has to go in at its sorted place.
    const std::vector<std::string> keys = {
        "accent_blue",  "accent_green", "accent_orange", "accent_red",    "bg_primary",
        "bg_secondary", "bg_tertiary",  "border_color",  "card_bg",       "header_bg",
        "input_bg",     "text-primary", "text_muted",    "text_secondary"};
    const QRegularExpression hex("^#[0-9a-fA-F]{6}$");
    for (const Palette* palette : {&LIGHT_COLORS, &DARK_COLORS}) {
        std::vector<std::string> actual;
        for (const auto& [key, color] : palette->all()) {
            actual.push_back(key);
            EXPECT_TRUE(hex.match(color).hasMatch()) << key << " = " << color.toStdString();
        }
        EXPECT_EQ(actual, keys);
    }
    EXPECT_EQ(LIGHT_COLORS["text-primary"], "#1a1a1a");
    EXPECT_EQ(DARK_COLORS["card_bg"], "#333333");
    EXPECT_EQ(DARK_COLORS["accent_blue"], "#2B7CB9");
}

TEST(PaletteTest, UnknownKeyFailsInsteadOfPaintingBlack) {
    // The real key is spelled with a hyphen, so this near miss must throw and not give back an
    // empty colour.
    EXPECT_THROW(LIGHT_COLORS["text_primary"], std::out_of_range);
}

TEST(PaletteTest, StatusColourRule) {
    struct Case {
        const char* status;
        const char* key;
    };
    // Only the exact words "Paid" and "Unpaid" have colours of their own. Case matters: "paid"
    // falls through to orange like a status that is not known.
    const Case cases[] = {{"Paid", "accent_green"},     {"Unpaid", "accent_red"},
                          {"Partial", "accent_orange"}, {"paid", "accent_orange"},
                          {"", "accent_orange"},        {"Overdue", "accent_orange"}};
    for (const Case& c : cases)
        EXPECT_EQ(status_color(DARK_COLORS, c.status), DARK_COLORS[c.key]) << c.status;
}

TEST_F(AppearanceTest, CurrentColoursFollowTheModeAtEveryCall) {
    set_appearance_mode("Dark");
    EXPECT_EQ(get_appearance_mode(), "Dark");
    // Comparing addresses shows that the call hands out the palette itself and not a copy. A
    // reference kept from before a switch therefore goes on naming the old palette.
    EXPECT_EQ(&get_current_colors(), &DARK_COLORS);
    set_appearance_mode("Light");
    EXPECT_EQ(&get_current_colors(), &LIGHT_COLORS);
    set_appearance_mode("System");
    // The mode is kept under the name it was given, although it resolves to the Light palette
    // here.
    EXPECT_EQ(get_appearance_mode(), "System");
    EXPECT_EQ(&get_current_colors(), &LIGHT_COLORS);
}

TEST_F(AppearanceTest, ThemeReachesPlainWidgetsInBothModes) {
    set_appearance_mode("Light");
    // Held by value, since the application's palette is replaced by the next switch.
    QColor lightWindow = QApplication::palette().color(QPalette::Window);
    set_appearance_mode("Dark");
    QColor darkWindow = QApplication::palette().color(QPalette::Window);
    EXPECT_NE(lightWindow, darkWindow);
    EXPECT_LT(darkWindow.lightness(), lightWindow.lightness());
    EXPECT_EQ(QApplication::style()->name(), "fusion");
}

// A frame whose recolouring fails, as a widget in a broken state would.
class BrokenFrame : public Frame {
public:
    using Frame::Frame;
    // The exception comes before the base class is called, so a failed recolouring leaves the old
    // fill in place.
    void setFillColor(const QString& color) override {
        if (armed)
            throw std::runtime_error("cannot recolour");
        Frame::setFillColor(color);
    }
    // Off at first, so that a page can be built and recoloured normally until a test turns it on.
    bool armed = false;
};

class TestPage : public Page {
public:
    // Builds the widgets in the colours of the mode that is current now. Each is a child of the
    // page or of one of its frames, so the page deletes them all and the raw pointers below stay
    // valid as long as it lives.
    explicit TestPage(QWidget* parent = nullptr)
        : Page(parent) {
        QVBoxLayout* column = vstack(this);
        // No fill is given, which makes this the transparent row of the walk.
        buttonRow = new Frame(this);
        saveButton = new Button(buttonRow, "Save", colors["accent_green"], "#ffffff");
        place(hstack(buttonRow), saveButton);
        card = new Frame(this, colors["card_bg"], 10);
        status = new Label(card, "Paid", arial_font(12), status_color(colors, "Paid"));
        broken = new BrokenFrame(this, colors["bg_tertiary"]);
        // A colour that is in neither palette, so a test can tell whether the walk has touched
        // this label.
        brokenChild = new Label(broken, "inside", arial_font(12), "#123456");
        // Placed after the broken frame, to show that the walk goes on past a failure.
        sibling = new Frame(this, colors["header_bg"]);
        siblingChild = new Label(sibling, "next", arial_font(12), "#123456");
        entry = new Entry(this, "Qty");
        entry->setColors(colors["input_bg"], colors["text-primary"]);
        combo = new ComboBox(this, {"a", "b"});
        combo->setColors(colors["bg_tertiary"], colors["text-primary"]);
        menuVariable = new TextVariable("Invoice", this);
        menu = new OptionMenu(this, {"Invoice"}, menuVariable);
        menu->setColors(colors["accent_blue"], "#ffffff");
        for (QWidget* w :
             std::initializer_list<QWidget*>{buttonRow, card, broken, sibling, entry, combo, menu})
            place(column, w);
    }

    Frame* buttonRow;
    Button* saveButton;
    Frame* card;
    Label* status;
    BrokenFrame* broken;
    Label* brokenChild;
    Frame* sibling;
    Label* siblingChild;
    Entry* entry;
    ComboBox* combo;
    TextVariable* menuVariable;
    OptionMenu* menu;
};

class RecolourWalkTest : public AppearanceTest {
protected:
    void SetUp() override {
        set_appearance_mode("Light");
        page = std::make_unique<TestPage>();
        // Only the mode changes here. The page still has its Light colours, and each test calls
        // refresh_colors itself.
        set_appearance_mode("Dark");
    }
    std::unique_ptr<TestPage> page;
};

TEST_F(RecolourWalkTest, RecoloursEveryKindFromTheNewPalette) {
    page->refresh_colors();
    const Palette& dark = DARK_COLORS;
    EXPECT_EQ(page->fillColor(), dark["bg_primary"]);
    // Transparent rows and cards alike become bg_secondary.
    EXPECT_EQ(page->buttonRow->fillColor(), dark["bg_secondary"]);
    EXPECT_EQ(page->card->fillColor(), dark["bg_secondary"]);
    EXPECT_EQ(page->sibling->fillColor(), dark["bg_secondary"]);
    // A green status label becomes ordinary text.
    EXPECT_EQ(page->status->textColor(), dark["text-primary"]);
    EXPECT_EQ(page->entry->backgroundColor(), dark["input_bg"]);
    EXPECT_EQ(page->entry->textColor(), dark["text-primary"]);
    EXPECT_EQ(page->combo->backgroundColor(), dark["bg_tertiary"]);
    EXPECT_EQ(page->combo->textColor(), dark["text-primary"]);
    // The menu was built in accent_blue, so its own colour is replaced and not translated to the
    // Dark shade of the same key.
    EXPECT_EQ(page->menu->fillColor(), dark["bg_tertiary"]);
    EXPECT_EQ(page->menu->textColor(), dark["text-primary"]);
    // Buttons keep their own colours.
    EXPECT_EQ(page->saveButton->fillColor(), dark["accent_green"]);
    EXPECT_EQ(page->saveButton->textColor(), "#ffffff");
}

TEST_F(RecolourWalkTest, FailingFrameKeepsItsSubtreeWhileSiblingsChange) {
    // Armed after the page is built and before the walk, so the refresh is the call that meets the
    // exception and must not let it out.
    page->broken->armed = true;
    page->refresh_colors();
    EXPECT_EQ(page->broken->fillColor(), LIGHT_COLORS["bg_tertiary"]);
    // The label itself could have been recoloured, but the walk does not go below a frame that
    // failed. The sibling's label began with the same colour and does change.
    EXPECT_EQ(page->brokenChild->textColor(), "#123456");
    EXPECT_EQ(page->sibling->fillColor(), DARK_COLORS["bg_secondary"]);
    EXPECT_EQ(page->siblingChild->textColor(), DARK_COLORS["text-primary"]);
    EXPECT_EQ(page->entry->backgroundColor(), DARK_COLORS["input_bg"]);
}

} // namespace
} // namespace corvanta
