/*
 * Runs real work through the progress helpers while timers on the interface thread look for a
 * visible progress dialog. The work reports from its own thread, and the timers can fire only if
 * the calling thread keeps handling events until the run returns. In the two dialog tests an
 * atomic flag joins the sides: the timer copies what the dialog shows, then sets the flag, and the
 * work stops once it reads it. The other tests cover short work, exceptions and the wording of
 * byte counts.
 */
#include "app/ProgressRun.h"
#include "app/QtSystemServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// Looks at top-level widgets only and skips hidden dialogs, so null means that none is on screen
// at that moment.
QProgressDialog* visibleProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The work runs until the interface thread has seen its dialog, reporting all the while.
TEST(ProgressRun, LongWorkShowsItsDialogWhileTheEventLoopRuns) {
    std::atomic<bool> seen{false};
    int ticks = 0;
    QString title;
    QString label;
    int value = -1;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // Only the first sighting is kept. The flag is set last, so the work goes on, and the
        // dialog stays up, until all three values are copied.
        if (QProgressDialog* dialog = visibleProgressDialog(); dialog && !seen) {
            title = dialog->windowTitle();
            label = dialog->labelText();
            value = dialog->value();
            seen = true;
        }
    });
    ticker.start(20);
    const auto interfaceThread = std::this_thread::get_id();
    std::thread::id workThread;
    const auto start = std::chrono::steady_clock::now();

    QtSystemServices().runWithProgress("Creating Backup", [&](const ProgressReporter& report) {
        workThread = std::this_thread::get_id();
        // The 10 s limit turns a dialog that never appears into a failed assertion instead of an
        // endless run.
        while (!seen && std::chrono::steady_clock::now() - start < 10s) {
            report(12'345'678, 100'000'000);
            std::this_thread::sleep_for(5ms);
        }
    });

    ASSERT_TRUE(seen) << "no progress dialog within 10 s";
    // The 50 ms below the half second are tolerance for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms) << "not before half a second";
    EXPECT_NE(workThread, interfaceThread);
    // At 20 ms a tick, 450 ms leave room for about 22, so 10 allows for a slow machine.
    EXPECT_GE(ticks, 10) << "the timer kept firing while the work ran";
    EXPECT_EQ(title, "Creating Backup");
    EXPECT_EQ(label, "12.3 MB of 100.0 MB");
    // 12,345,678 of 100,000,000 is 0.1234, which the dialog holds as 123 thousandths.
    EXPECT_EQ(value, 123);
    EXPECT_EQ(visibleProgressDialog(), nullptr) << "gone with the work";
}

// Work that counts other things than bytes words its progress itself.
TEST(ProgressRun, TheGivenTextWordsTheProgress) {
    std::atomic<bool> seen{false};
    QString label;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (QProgressDialog* dialog = visibleProgressDialog(); dialog && !seen) {
            label = dialog->labelText();
            seen = true;
        }
    });
    ticker.start(5);
    const auto start = std::chrono::steady_clock::now();

    runWithProgressDialog(
        nullptr, "Corvanta Offline",
        [&](const ProgressReporter& report) {
            while (!seen && std::chrono::steady_clock::now() - start < 10s) {
                report(3, 4);
                std::this_thread::sleep_for(2ms);
            }
        },
        0ms,
        [](std::uint64_t done, std::uint64_t total) {
            return QStringLiteral("%1 of %2 documents").arg(done).arg(total);
        });

    ASSERT_TRUE(seen) << "no progress dialog within 10 s";
    EXPECT_EQ(label, "3 of 4 documents");
}

TEST(ProgressRun, ShortWorkShowsNoDialog) {
    bool shown = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout,
                     [&] { shown |= visibleProgressDialog() != nullptr; });
    watcher.start(1);

    QtSystemServices().runWithProgress("Restoring Backup", [](const ProgressReporter& report) {
        report(1, 2);
        std::this_thread::sleep_for(50ms);
        report(2, 2);
    });

    EXPECT_FALSE(shown);
    // Stricter than the watcher: a dialog left behind hidden would fail here too.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QProgressDialog*>(widget), nullptr);
}

TEST(ProgressRun, WhatTheWorkThrowsComesBackOnTheCallingThread) {
    try {
        QtSystemServices().runWithProgress("Creating Backup", [](const ProgressReporter&) {
            throw std::runtime_error("No space left on device");
        });
        // Reached only if the call returns normally; the catch below checks that type and message
        // both survive the change of thread.
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No space left on device");
    }
}

TEST(ProgressRun, TextGivesBothFiguresInMegabytes) {
    EXPECT_EQ(progressText(0, 0), "0.0 MB of 0.0 MB");
    // A megabyte is 1,000,000 bytes here: 64,799,300 gives 64.8, where 1,048,576 would give 61.8.
    EXPECT_EQ(progressText(64'799'300, 106'954'752), "64.8 MB of 107.0 MB");
}

} // namespace
} // namespace corvanta
