#pragma once

// Runs a test's responder once a modal dialog's own event loop has started, and closes the
// dialog if the responder left it open, so that a test never waits for a user.

#include <QDialog>
#include <QTimer>

#include <functional>

namespace corvanta {

template <class Dialog>
void respond_when_open(Dialog& dialog, const std::function<void(Dialog&)>& responder) {
    if (!responder)
        return;
    QTimer::singleShot(0, &dialog, [&dialog, responder] {
        responder(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

} // namespace corvanta
