// Renders the main window (on any page), the entry dialog or the status dialog to a PNG
// file without a display, so that the look can be checked by eye.
//
//     corvanta_render <out.png> [Light|Dark] [window|entry|status] [page name] [sales]
//
// The store lives in a fresh temporary folder, so the real data is never touched. "sales"
// stores six months of documents in all three payment statuses first, for the pages that
// show figures.

#include "app/CorvantaApp.h"
#include "app/Startup.h"
#include "common/Clock.h"
#include "database/DatabaseManager.h"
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

// Dates the sample documents in earlier months.
class MonthsAgo : public corvanta::Clock {
public:
    explicit MonthsAgo(int back)
        : now_(corvanta::clock().now()) {
        const int index = now_.year * 12 + now_.month - 1 - back;
        now_ = {index / 12, index % 12 + 1, 10, 12, 0, 0};
    }
    corvanta::LocalDateTime now() const override { return now_; }

private:
    corvanta::LocalDateTime now_;
};

void addSampleSales() {
    using namespace corvanta;
    DatabaseManager db;
    for (const char* name : {"Acme Supplies Ltd", "Baraka Stores", "Jane Wanjiru"})
        db.add_customer(name, "0700 000 000", "", "Nairobi", std::nullopt);
    const char* statuses[] = {"Paid", "Paid", "Unpaid", "Partial", "Paid"};
    for (int back = 5; back >= 0; --back) {
        const MonthsAgo then(back);
        setClock(&then);
        for (int k = 0; k < 5; ++k) {
            const double price = 1200.0 + 850.0 * ((back * 3 + k * 7) % 5);
            db.create_document(2 + k % 3, {{"Consulting", 2, price, 2 * price}}, 16, 0, "Invoice",
                               statuses[(back + k) % 5]);
        }
        setClock(nullptr);
    }
}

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
        std::cerr << "usage: corvanta_render <out.png> [Light|Dark] [window|entry|status] [page] "
                     "[sales]\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir data;
    corvanta::StoreContext::setUp(QDir(data.path()).filePath("Corvanta").toStdString());
    corvanta::set_appearance_mode(argc > 2 ? argv[2] : "Light");
    corvanta::initialize_database();
    if (argc > 5 && std::string(argv[5]) == "sales")
        addSampleSales();

    QImage image = render(argc > 3 ? argv[3] : "window", argc > 4 ? argv[4] : "");
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "could not write " << argv[1] << '\n';
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << image.width() << "x" << image.height() << ")\n";
    return 0;
}
