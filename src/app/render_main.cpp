// Renders the main window (on any page), the entry dialog, the status dialog or a message
// box to a PNG file without a display, so that the look can be checked by eye.
//
//     corvanta_render <out.png> [Light|Dark] [window|entry|status|message|question]
//                     [page name] [records|scene] [WIDTHxHEIGHT]
//
// The store lives in a fresh temporary folder, so the real data is never touched. A number
// adds that many customers, products and documents to it, so that the lists scroll. A scene
// stages the Invoices page: "documents" stores one document of each type in each status,
// "editor" also half-fills the editor, "debug" shows the debug listing; "tall" added to any
// of them ("documents-tall") renders the window tall enough to show the whole page, "small"
// at its minimum size; "sales" stores six months of documents in all three payment statuses
// instead, for the Reports page. The window takes the given size (such as 1000x600, its
// smallest) instead of its own.

#include "app/CorvantaApp.h"
#include "app/Startup.h"
#include "common/Clock.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/EntryDialog.h"
#include "kit/MessageBox.h"
#include "kit/StatusDialog.h"
#include "views/InvoiceView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cctype>
#include <iostream>
#include <string>

namespace {

QImage renderWidget(QWidget& widget) {
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

void storeDocuments() {
    using namespace corvanta;
    DatabaseManager db;
    const std::int64_t customer = db.get_all_customers().front().id;
    const char* types[] = {"Invoice", "Receipt", "Quotation", "Delivery Note"};
    const char* statuses[] = {"Paid", "Partial", "Unpaid"};
    for (int i = 0; i < 6; ++i) {
        const double price = 1250.5 * (i + 1);
        db.create_document(customer, {{"Consulting", 2, price, 2 * price}}, 16, i * 10.0,
                           types[i % 4], statuses[i % 3]);
    }
}

// Dates the sample sales in earlier months.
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

void storeSales() {
    using namespace corvanta;
    DatabaseManager db;
    for (const char* name : {"Acme Supplies Ltd", "Baraka Stores", "Jane Wanjiru"})
        db.add_customer(name, "0700 000 000", "", "Nairobi", std::nullopt);
    const std::int64_t first = db.cursor().lastrowid() - 2;
    const char* statuses[] = {"Paid", "Paid", "Unpaid", "Partial", "Paid"};
    for (int back = 5; back >= 0; --back) {
        const MonthsAgo then(back);
        setClock(&then);
        for (int k = 0; k < 5; ++k) {
            const double price = 1200.0 + 850.0 * ((back * 3 + k * 7) % 5);
            db.create_document(first + k % 3, {{"Consulting", 2, price, 2 * price}}, 16, 0,
                               "Invoice", statuses[(back + k) % 5]);
        }
        setClock(nullptr);
    }
}

void halfFill(corvanta::InvoiceView& page) {
    page.customer_combo()->set(page.customer_keys().front());
    page.load_linked_docs();
    const char* rows[][2] = {{"2", "1500"}, {"0.5", "3"}, {"-1", "10"}, {"1", "1,250"}};
    for (const auto& row : rows) {
        page.add_item_row();
        const auto& added = page.items().back();
        added.combo->set(page.product_keys().front());
        added.qty->setText(row[0]);
        added.price->setText(row[1]);
        page.update_row_total(added);
    }
    page.tax_entry()->setText("16");
    page.discount_entry()->setText("100");
    page.calculate_totals();
}

void stage(corvanta::CorvantaApp& window, const std::string& scene) {
    auto* page = window.findChild<corvanta::InvoiceView*>();
    if (!page)
        return;
    if (scene.starts_with("editor"))
        halfFill(*page);
    if (scene.starts_with("debug"))
        page->show_debug_invoices();
    if (scene.ends_with("tall"))
        window.resize(1200, 1900);
    if (scene.ends_with("small"))
        window.resize(window.minimumSize());
}

QImage render(const std::string& what, const std::string& page, const std::string& scene,
              const QSize& size) {
    using namespace corvanta;
    if (what == "entry") {
        EntryDialog dialog(nullptr, "Add Customer",
                           {"Name", "Phone", "Email", "Address", "Tax PIN", "Street", "City",
                            "Post Code", "Country Code (e.g. KE)"});
        return renderWidget(dialog);
    }
    if (what == "status") {
        StatusDialog dialog(nullptr, StatusDialog::Document{"INV-202612-0001", "Unpaid"});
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
    if (scene.starts_with("sales"))
        storeSales();
    else if (!scene.empty())
        storeDocuments();
    CorvantaApp window;
    if (!page.empty())
        window.show_page(page);
    stage(window, scene);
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
                     "[window|entry|status|message|question] [page] [records|scene] [WxH]\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir data;
    corvanta::StoreContext::setUp(QDir(data.path()).filePath("Corvanta").toStdString());
    corvanta::set_appearance_mode(argc > 2 ? argv[2] : "Light");
    corvanta::initialize_database();

    std::string scene = argc > 5 ? argv[5] : "";
    if (!scene.empty() && std::isdigit(static_cast<unsigned char>(scene.front()))) {
        addRecords(std::stoi(scene));
        scene.clear();
    }
    QSize size;
    if (argc > 6) {
        const QStringList parts = QString(argv[6]).split('x');
        size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
    }
    QImage image = render(argc > 3 ? argv[3] : "window", argc > 4 ? argv[4] : "", scene, size);
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "could not write " << argv[1] << '\n';
        return 1;
    }
    std::cout << "wrote " << argv[1] << " (" << image.width() << "x" << image.height() << ")\n";
    return 0;
}
