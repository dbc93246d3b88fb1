#pragma once

#include <QApplication>
#include <QEvent>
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

// Calls `seen` whenever `watched` receives an event of the type, before the widget handles it.
inline void onEvent(QObject* watched, QEvent::Type type, std::function<void()> seen) {
    struct Watcher : QObject {
        QEvent::Type type;
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == type)
                seen();
            return false;
        }
    };
    auto* watcher = new Watcher;
    watcher->setParent(watched);
    watcher->type = type;
    watcher->seen = std::move(seen);
    watched->installEventFilter(watcher);
}

} // namespace corvanta::testing
