/*
 * Drives real modal dialogs without a user. Each dialog call blocks until the dialog closes, so
 * the test first queues an answer, which then runs inside the dialog's own event loop, checks what
 * is shown and closes it. The value returned by the blocked call is checked last. Ending the
 * process is tried in a child process, so the test run itself survives.
 */
#include "app/QtSystemServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace corvanta {
namespace {

// Runs `answer` on the modal dialog once it is open.
template <class Dialog> void whenOpen(std::function<void(Dialog&)> answer) {
    // The timer fires only once an event loop runs, so this must come before the blocking call.
    // The answer is captured by copy because this function has returned by then.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST(QtSystemServicesTest, QuestionAnswersYesOnlyForYes) {
    QtSystemServices services;
    for (auto [button, expected] : {std::pair{QMessageBox::Yes, true}, {QMessageBox::No, false}}) {
        whenOpen<QMessageBox>([button = button](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "Confirm");
            EXPECT_EQ(box.text(), "Delete?");
            box.button(button)->click();
        });
        EXPECT_EQ(services.askYesNo("Confirm", "Delete?"), expected);
    }
}

TEST(QtSystemServicesTest, QuestionAnswersNoToAStrayEnter) {
    QtSystemServices services;
    // Return presses the default button, so a false result shows that Yes is not the default.
    whenOpen<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_FALSE(services.askYesNo("Confirm", "Are you sure you want to delete this customer?"));
}

TEST(QtSystemServicesTest, SaveDialogTakesTitleTypesSuffixAndInitialName) {
    testing::TempDir dir;
    QtSystemServices services;
    FileDialogOptions options{"Save Backup",
                              {{"ZIP Files", "*.zip"}, {"Images", "*.png;*.jpg"}},
                              ".zip",
                              "Corvanta_Backup_20240305.zip"};
    whenOpen<QFileDialog>([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Save Backup");
        // The semicolon between patterns becomes a space, the form Qt's name filters use.
        EXPECT_EQ(d.nameFilters(), (QStringList{"ZIP Files (*.zip)", "Images (*.png *.jpg)"}));
        EXPECT_EQ(d.defaultSuffix(), "zip");
        EXPECT_TRUE(d.selectedFiles().value(0).endsWith("/Corvanta_Backup_20240305.zip"));
        d.setDirectory(QString::fromStdString(dir.path().string()));
        // Typed without a suffix, so the "mine.zip" expected below proves that the default suffix
        // is added.
        d.selectFile("mine");
        // QFileDialog declares accept() protected; calling the slot by name gets round that.
        QMetaObject::invokeMethod(&d, "accept");
    });
    auto chosen = services.askSaveFileName(options);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir / "mine.zip");

    whenOpen<QFileDialog>([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(services.askOpenFileName(options), std::nullopt);
}

TEST(QtSystemServicesDeathTest, ExitEndsTheProcessAtOnceWithTheStatus) {
    // This style starts the test binary afresh for the child instead of carrying on from a bare
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QtSystemServices services;
    for (int status : {0, 3})
        EXPECT_EXIT(
            {
                std::cerr << "before exit";
                services.exitProcess(status);
            },
            ::testing::ExitedWithCode(status), "before exit");
}

} // namespace
} // namespace corvanta
