/*
 * Runs the delivery of each Qt event inside runReportingFailure, handing the receiver's answer
 * back through a captured local.
 */
#include "app/CorvantaApplication.h"

#include "kit/FailedAction.h"

namespace corvanta {

CorvantaApplication::CorvantaApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool CorvantaApplication::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool CorvantaApplication::deliverGuarded(const std::function<bool()>& deliver) {
    // A delivery that throws leaves this false.
    bool handled = false;
    runReportingFailure("Exception in event handler", [&] { handled = deliver(); });
    return handled;
}

} // namespace corvanta
