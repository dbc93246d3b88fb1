#include "app/CorvantaApplication.h"

#include <exception>
#include <iostream>

namespace corvanta {

CorvantaApplication::CorvantaApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool CorvantaApplication::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool CorvantaApplication::deliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        std::cerr << "Exception in event handler: " << e.what() << std::endl;
        return false;
    }
}

} // namespace corvanta
