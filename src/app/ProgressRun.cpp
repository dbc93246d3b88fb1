#include "app/ProgressRun.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace corvanta {

namespace {

constexpr int STEPS = 1000;

// What the worker reports, picked up by the interface thread. Only one update is queued at a
// time, so a work that reports often does not flood the event queue.
struct ProgressState {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> updateQueued{false};
};

std::unique_ptr<QProgressDialog> makeDialog(QWidget* parent, const QString& title) {
    auto dialog = std::make_unique<QProgressDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog->setCancelButton(nullptr);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    // A bar of its own: the dialog's setValue() would process every pending event, user
    // input included, which must wait until the work is done.
    auto* bar = new QProgressBar(dialog.get());
    bar->setRange(0, STEPS);
    dialog->setBar(bar);
    dialog->setMinimumWidth(360);
    return dialog;
}

void showProgress(QProgressDialog& dialog, const ProgressState& state, const ProgressText& text) {
    const std::uint64_t done = state.done;
    const std::uint64_t total = state.total;
    const double share =
        total > 0 ? static_cast<double>(std::min(done, total)) / static_cast<double>(total) : 0.0;
    dialog.findChild<QProgressBar*>()->setValue(static_cast<int>(share * STEPS));
    dialog.setLabelText(text(done, total));
}

} // namespace

QString progressText(std::uint64_t done, std::uint64_t total) {
    auto megabytes = [](std::uint64_t bytes) {
        return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
    };
    return QStringLiteral("%1 MB of %2 MB").arg(megabytes(done), megabytes(total));
}

void runWithProgressDialog(QWidget* parent, const QString& title,
                           const std::function<void(const ProgressReporter&)>& work,
                           std::chrono::milliseconds delay, const ProgressText& text) {
    const ProgressText label = text ? text : progressText;
    ProgressState state;
    std::unique_ptr<QProgressDialog> dialog;
    std::exception_ptr failure;
    QEventLoop loop;
    // Lives on this thread: what the worker posts to it runs here, and whatever is still
    // queued when it goes is dropped with it.
    QObject relay;

    QTimer reveal;
    reveal.setSingleShot(true);
    reveal.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reveal, &QTimer::timeout, &relay, [&] {
        dialog = makeDialog(parent, title);
        showProgress(*dialog, state, label);
        dialog->show();
    });
    reveal.start(delay);

    const ProgressReporter report = [&](std::uint64_t done, std::uint64_t total) {
        state.done = done;
        state.total = total;
        if (state.updateQueued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &relay,
            [&] {
                state.updateQueued = false;
                if (dialog)
                    showProgress(*dialog, state, label);
            },
            Qt::QueuedConnection);
    };
    std::thread worker([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &relay, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    reveal.stop();
    dialog.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace corvanta
