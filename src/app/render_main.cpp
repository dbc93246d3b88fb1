// Renders the main window (on any page), the entry dialog or the status dialog to a PNG
// file without a display, so that the look can be checked by eye.
//
//     corvanta_render <out.png> [Light|Dark] [window|entry|status] [page name]
//
// The store lives in a fresh temporary folder, so the real data is never touched.

#include "app/CorvantaApp.h"
#include "app/Startup.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/EntryDialog.h"
#include "kit/StatusDialog.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <iostream>
#include <string>

namespace {

QImage renderWidget(QWidget& widget) {
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

QImage render(const std::string& what, const std::string& page) {
    using namespace corvanta;
    if (what == "entry") {
        EntryDialog dialog(nullptr, "Add Customer",
                           {"Name", "Phone", "Email", "Address", "Tax PIN"});
        return renderWidget(dialog);
    }
    if (what == "status") {
        StatusDialog dialog(nullptr);
        return renderWidget(dialog);
    }
    CorvantaApp window;
    if (!page.empty())
        window.show_page(page);
    return renderWidget(window);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: corvanta_render <out.png> [Light|Dark] [window|entry|status] [page]\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir data;
    corvanta::StoreContext::setUp(QDir(data.path()).filePath("Corvanta").toStdString());
    corvanta::set_appearance_mode(argc > 2 ? argv[2] : "Light");
    corvanta::initialize_database();

    QImage image = render(argc > 3 ? argv[3] : "window", argc > 4 ? argv[4] : "");
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "could not write " << argv[1] << '\n';
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << image.width() << "x" << image.height() << ")\n";
    return 0;
}
