#include "app/AppDataPath.h"
#include "app/CorvantaApplication.h"
#include "app/FontConfigWarmUp.h"
#include "app/QtSystemServices.h"
#include "app/Startup.h"

#include <QApplication>

#include <exception>
#include <future>
#include <iostream>

int main(int argc, char** argv) {
    // Standard output is the program's only log: every line goes out at once, so that none
    // is lost when the process ends abruptly.
    std::cout << std::unitbuf;
    const std::jthread fonts = corvanta::warmUpFontConfiguration();
    // The data folders and the store are made ready while Qt connects to the display. The
    // folders are worked out here, from the environment as the program found it, before the
    // application object may change it.
    std::future<corvanta::PreparedStart> preparing =
        std::async(std::launch::async, corvanta::prepareStart, corvanta::get_app_data_path(),
                   corvanta::get_backup_data_path());
    corvanta::CorvantaApplication app(argc, argv);
    QApplication::setApplicationName("Corvanta Offline");
    QApplication::setDesktopFileName("corvanta");

    corvanta::QtSystemServices services;
    corvanta::setSystemServices(&services);
    try {
        return corvanta::runApplication(app, preparing.get());
    } catch (const std::exception& e) {
        std::cerr << "❌ Corvanta Offline could not start: " << e.what() << std::endl;
        return 1;
    }
}
