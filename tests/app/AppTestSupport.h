#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace corvanta::testing {

// Lets the event loop run for a while, timers included.
inline void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first top-level widget of the given class, or nullptr.
template <class W> W* findTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace corvanta::testing
