// Renders the main window (on any page), the entry dialog, the status dialog or a message
// box to a PNG file without a display, so that the look can be checked by eye.
//
//     corvanta_render <out.png> [Light|Dark] [window|entry|status|message|question]
//                     [page name] [records] [WIDTHxHEIGHT]
//
// The store lives in a fresh temporary folder, so the real data is never touched; `records`
// adds that many customers, products and documents to it, so that the lists scroll; the
// window takes the given size (such as 1000x600, its smallest) instead of its own.

#include "app/CorvantaApp.h"
#include "app/Startup.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/EntryDialog.h"
#include "kit/MessageBox.h"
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

QImage render(const std::string& what, const std::string& page, const QSize& size) {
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
    if (what == "message") {
        MessageBox box(nullptr, MessageBox::Kind::Error, "Error",
                       "Price must be a number (e.g., 50.00)");
        return renderWidget(box);
    }
    if (what == "question") {
        MessageBox box(nullptr, MessageBox::Kind::Question, "Confirm",
                       "Are you sure you want to delete this customer?");
        box.setButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        return renderWidget(box);
    }
    CorvantaApp window;
    if (!page.empty())
        window.show_page(page);
    if (size.isValid())
        window.resize(size);
    return renderWidget(window);
}

void addRecords(int count) {
    corvanta::DatabaseManager db;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        db.add_customer("Customer " + n, "0700 " + n, "customer" + n + "@example.com", "", {});
        db.add_product("Product " + n, "", 10.0 * i);
        db.create_document(db.cursor().lastrowid(), {{"Item", 1, 10.0 * i, 10.0 * i}}, 0, 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: corvanta_render <out.png> [Light|Dark] "
                     "[window|entry|status|message|question] [page] [records] [WxH]\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir data;
    corvanta::StoreContext::setUp(QDir(data.path()).filePath("Corvanta").toStdString());
    corvanta::set_appearance_mode(argc > 2 ? argv[2] : "Light");
    corvanta::initialize_database();
    if (argc > 5)
        addRecords(std::stoi(argv[5]));

    QSize size;
    if (argc > 6) {
        const QStringList parts = QString(argv[6]).split('x');
        size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
    }
    QImage image = render(argc > 3 ? argv[3] : "window", argc > 4 ? argv[4] : "", size);
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "could not write " << argv[1] << '\n';
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << image.width() << "x" << image.height() << ")\n";
    return 0;
}
