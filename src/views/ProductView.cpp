#include "views/ProductView.h"

#include "common/Formatting.h"
#include "common/SystemServices.h"
#include "views/Button.h"
#include "views/EntryDialog.h"
#include "views/Label.h"
#include "views/Placement.h"
#include "views/RowList.h"

#include <exception>
#include <iostream>

namespace corvanta {

namespace {

struct Column {
    const char* title;
    int width;
};

constexpr Column headerColumns[] = {{"Product Name", 300}, {"Price", 150}, {"Actions", 100}};
constexpr int nameWidth = 300;
constexpr int priceWidth = 150;
constexpr int deleteWidth = 80;
constexpr int rowHeight = 50;
// The toolkit's frames have rounded corners unless told otherwise.
constexpr int frameRadius = 6;

// A row's cells stand side by side from the left, 10 px apart from their neighbours.
void addCell(QHBoxLayout* cells, QWidget* cell, int width) {
    cell->setFixedWidth(width);
    place(cells, cell, Pad::xy(10, 0), Qt::AlignVCenter);
}

// A failed click ends only its own handler, the way a button action fails in the toolkit:
// the failure goes to standard error and the window carries on. Qt would abort instead.
template <class Action> void runClickAction(const char* what, Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        std::cerr << what << ": " << e.what() << std::endl;
    }
}

} // namespace

ProductView::ProductView(QWidget* parent)
    : Page(parent) {
    create_widgets();
    load_data();
}

void ProductView::create_widgets() {
    QVBoxLayout* column = vstack(this);
    auto* title =
        new Label(this, "📦 Product Database", arial_font(24, true), colors["text-primary"]);
    place(column, title, Pad::xy(0, 20), Qt::AlignHCenter);

    auto* add =
        new Button(this, "+ Add Product", colors["accent_green"], fixed_colors::BUTTON_TEXT);
    connect(add, &QAbstractButton::clicked, this, [this] { add_product(); });
    place(column, add, Pad::xy(0, 10), Qt::AlignHCenter);

    place(column, _create_header(), {20, 10, 20, 0});

    scroll_frame = new RowList(this, rowHeight, Pad::xy(0, 2), colors["bg_secondary"], frameRadius);
    scroll_frame->setMinimumHeight(300);
    scroll_frame->setRowFactory(
        [this](int index, QWidget* parent) { return _create_row(index, parent); });
    place(column, scroll_frame, Pad::xy(20, 10), {}, 1);
}

Frame* ProductView::_create_header() {
    auto* header = new Frame(this, colors["header_bg"], frameRadius);
    header->setFixedHeight(40);
    QHBoxLayout* row = hstack(header);
    for (const Column& c : headerColumns) {
        auto* label = new Label(header, c.title, arial_font(12, true), colors["text-primary"]);
        label->setFixedWidth(c.width);
        place(row, label, Pad::all(10), Qt::AlignVCenter);
    }
    row->addStretch(1);
    return header;
}

QWidget* ProductView::_create_row(int index, QWidget* parent) {
    const ListedProduct& product = products_[index];
    auto* row = new Frame(parent, colors["bg_tertiary"], frameRadius);
    QHBoxLayout* cells = hstack(row);
    auto label = [&](const QString& value) {
        return new Label(row, value, arial_font(10), colors["text-primary"]);
    };
    addCell(cells, label(product.name), nameWidth);
    addCell(cells, label(QString::fromStdString(formatMoney(product.price, currency_))),
            priceWidth);
    auto* remove = new Button(row, "Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    const std::int64_t id = product.id;
    connect(remove, &QAbstractButton::clicked, this, [this, id] {
        runClickAction("Failed to delete product", [&] { delete_product(id); });
    });
    addCell(cells, remove, deleteWidth);
    cells->addStretch(1);
    return row;
}

std::string ProductView::_currency_symbol() {
    auto currency = db.get_setting("currency");
    return currency && !currency->empty() ? *currency : "$";
}

void ProductView::load_data() {
    std::vector<ListedProduct> listed;
    for (const Row& row : db.get_all_products())
        listed.push_back(
            {toInt(row.at(0)), QString::fromStdString(toText(row.at(1))), toReal(row.at(3))});
    // Read once per fill: rows are built lazily while scrolling, and the setting cannot
    // change while this page is on show.
    currency_ = _currency_symbol();
    products_ = std::move(listed);
    scroll_frame->setRowCount(int(products_.size()));
}

void ProductView::add_product() {
    auto values = EntryDialog::ask(this, "Add Product", {"Product Name", "Description", "Price"});
    if (!values)
        return;
    try {
        const auto& v = *values;
        const std::optional<double> price = parseTypedNumber(v.at(2));
        if (!price) {
            systemServices().showError("Error", "Price must be a number (e.g., 50.00)");
            return;
        }
        db.add_product(v.at(0), v.at(1), *price);
        load_data();
        systemServices().showInfo("Success", "Product added!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void ProductView::delete_product(std::int64_t product_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this product?"))
        return;
    db.delete_product(product_id);
    load_data();
}

} // namespace corvanta
