#pragma once

#include <QApplication>

#include <functional>

namespace corvanta {

// The program's QApplication. An event handler that fails with an exception is reported on
// standard error and the program carries on (kit/FailedAction.h), as pages expect of their
// unguarded actions; Qt itself would end the process.
class CorvantaApplication : public QApplication {
    Q_OBJECT
public:
    CorvantaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; a std::exception out of it is printed and counts as not handled.
    static bool deliverGuarded(const std::function<bool()>& deliver);
};

} // namespace corvanta
