/*
 * Checks the answers and the look of the kit's message box. The answer tests queue a step with
 * whenOpen and then call askYesNo, which blocks in its own event loop; that loop runs the step,
 * which presses a key or closes the box, and the call returns the answer. The look tests show a
 * box without blocking and compare pixels of its picture with the palette of the current mode.
 */
#include "kit/MessageBox.h"

#include "kit/Appearance.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace corvanta {
namespace {

// Runs `answer` on the message box once it is open.
void whenOpen(std::function<void(MessageBox&)> answer) {
    // A timer of 0 ms fires only when an event loop runs next, and that is the one of the modal
    // box. So whenOpen has to be called before the call that opens it. The lambda holds a copy of
    // the answer because whenOpen has long returned by then.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        answer(*box);
    });
}

struct AnswerCase {
    const char* name;
    Qt::Key key;
    bool expected;
};

class QuestionKeysTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(QuestionKeysTest, NoIsTheDefaultAndYOnlyAnswersYes) {
    whenOpen([](MessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        // The key is sent to the box itself, not to a button, so the box has to find the right
        // answer. GetParam is static, which lets this lambda use it without a capture.
        QTest::keyClick(&box, GetParam().key);
    });
    EXPECT_EQ(MessageBox::askYesNo(nullptr, "Confirm", "Delete?"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuestionKeysTest,
                         ::testing::Values(AnswerCase{"Enter", Qt::Key_Return, false},
                                           AnswerCase{"Escape", Qt::Key_Escape, false},
                                           AnswerCase{"N", Qt::Key_N, false},
                                           AnswerCase{"Y", Qt::Key_Y, true}),
                         [](const auto& info) { return info.param.name; });

TEST(QuestionTest, TheCloseButtonAnswersNo) {
    whenOpen([](MessageBox& box) { box.close(); });
    EXPECT_FALSE(MessageBox::askYesNo(nullptr, "Confirm", "Delete?"));
}

struct LookCase {
    const char* name;
    const char* mode;
    MessageBox::Kind kind;
};

class MessageBoxLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    // The cases switch the mode for the whole process, so it is put back after each of them.
    void TearDown() override { set_appearance_mode("Light"); }
};

TEST_P(MessageBoxLookTest, PaletteColoursFlatButtonsAndNoStockIcon) {
    set_appearance_mode(GetParam().mode);
    const Palette& colors = get_current_colors();
    MessageBox box(nullptr, GetParam().kind, "⚠️ CONFIRM", "Line one\n<b>not bold</b>");
    // The box is built directly here, not through askYesNo, so a question must be given its two
    // buttons and its default before it is shown.
    if (GetParam().kind == MessageBox::Kind::Question) {
        box.setButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
    }
    box.show();
    QApplication::processEvents();

    EXPECT_EQ(box.windowTitle(), "⚠️ CONFIRM");
    EXPECT_EQ(box.text(), "Line one\n<b>not bold</b>");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.font().family(), "Arial");    // as on the pages
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon); // no stock icon: a flat mark instead
    EXPECT_FALSE(box.iconPixmap().isNull());
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2).name(), colors["bg_secondary"]);
    ASSERT_FALSE(box.buttons().isEmpty());
    for (QAbstractButton* button : box.buttons()) {
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        // Flat: the button's face is one colour of the palette, edge to edge of its body.
        const QImage face = button->grab().toImage();
        // Taken near the top of the button instead of at its centre, where the caption is drawn
        // and could hide the fill.
        const QColor middle = face.pixelColor(face.width() / 2, 5);
        // The default answer stands out in blue, the others are grey.
        const bool isDefault = qobject_cast<QPushButton*>(button)->isDefault();
        // A lone button counts as the default answer even if it is not marked as one.
        const QColor expected = isDefault || box.buttons().size() == 1
                                    ? QColor(colors["accent_blue"])
                                    : QColor(colors["bg_tertiary"]);
        EXPECT_EQ(middle.name(), expected.name()) << button->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxLookTest,
    ::testing::Values(LookCase{"LightInfo", "Light", MessageBox::Kind::Info},
                      LookCase{"DarkInfo", "Dark", MessageBox::Kind::Info},
                      LookCase{"LightError", "Light", MessageBox::Kind::Error},
                      LookCase{"DarkWarning", "Dark", MessageBox::Kind::Warning},
                      LookCase{"LightQuestion", "Light", MessageBox::Kind::Question},
                      LookCase{"DarkQuestion", "Dark", MessageBox::Kind::Question}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvanta
