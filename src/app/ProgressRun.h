#pragma once

#include "common/SystemServices.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace corvanta {

// Runs work on a thread of its own while the interface thread waits in a local event loop,
// so the window keeps painting and timers keep running; user input waits until the work is
// done, as it would behind a modal dialog. Once the work has lasted longer than `delay`, a
// modal progress dialog over `parent` shows the bytes reported. What the work throws is
// rethrown here, on the interface thread, after the loop has ended.
// `text` words what was reported.
using ProgressText = std::function<QString(std::uint64_t done, std::uint64_t total)>;
void runWithProgressDialog(QWidget* parent, const QString& title,
                           const std::function<void(const ProgressReporter&)>& work,
                           std::chrono::milliseconds delay = std::chrono::milliseconds(500),
                           const ProgressText& text = {});

// "12.3 MB of 104.9 MB"
QString progressText(std::uint64_t done, std::uint64_t total);

} // namespace corvanta
