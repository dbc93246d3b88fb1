#pragma once

// Lets a test answer a modal dialog instead of a user. A responder installed for a kind of
// dialog runs once such a dialog's own event loop has started, and the dialog is closed if
// the responder left it open, so that a test never waits for a user.
//
//     class EntryDialog : public QDialog {
//     public:
//         using ScopedResponder = ScopedDialogResponder<EntryDialog>;
//     };
//     ... respond_when_open(*this); exec();

#include <QDialog>
#include <QTimer>

#include <functional>
#include <utility>

namespace corvanta {

// The responder for every Dialog opened now; empty outside tests.
template <class Dialog> std::function<void(Dialog&)>& installed_responder() {
    static std::function<void(Dialog&)> responder;
    return responder;
}

template <class Dialog> void respond_when_open(Dialog& dialog) {
    const std::function<void(Dialog&)>& responder = installed_responder<Dialog>();
    if (!responder)
        return;
    QTimer::singleShot(0, &dialog, [&dialog, responder] {
        responder(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

// Installed for its lifetime: every Dialog opened meanwhile is answered by it. The one
// installed before comes back afterwards, so scopes may nest.
template <class Dialog> class ScopedDialogResponder {
public:
    explicit ScopedDialogResponder(std::function<void(Dialog&)> responder)
        : previous_(std::exchange(installed_responder<Dialog>(), std::move(responder))) {}
    ~ScopedDialogResponder() { installed_responder<Dialog>() = std::move(previous_); }
    ScopedDialogResponder(const ScopedDialogResponder&) = delete;
    ScopedDialogResponder& operator=(const ScopedDialogResponder&) = delete;

private:
    std::function<void(Dialog&)> previous_;
};

} // namespace corvanta
