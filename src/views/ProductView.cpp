#include "views/ProductView.h"

#include "common/Formatting.h"
#include "common/SystemServices.h"
#include "kit/EntryDialog.h"
#include "kit/RowList.h"

#include <exception>

namespace corvanta {

ProductView::ProductView(QWidget* parent)
    : RecordListPage(parent, {"📦 Product Database",
                              "+ Add Product",
                              {{"Product Name", 300}, {"Price", 150}},
                              "Failed to delete product"}) {
    create_widgets();
    load_data();
}

RecordListPage::ListedRow ProductView::listedRow(int index) const {
    const ListedProduct& product = products_[index];
    // Formatted only when the row is built, so a long list pays for the rows in view.
    return {product.id,
            {product.name, QString::fromStdString(formatMoney(product.price, currency_))}};
}

void ProductView::load_data() {
    std::vector<ListedProduct> listed;
    for (const Product& p : db_.get_all_products())
        listed.push_back({p.id, QString::fromStdString(p.name), p.price});
    // Read once per fill: rows are built lazily while scrolling, and the setting cannot
    // change while this page is on show.
    currency_ = db_.get_currency_symbol();
    products_ = std::move(listed);
    scroll_frame()->setRowCount(int(products_.size()));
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
        db_.add_product(v.at(0), v.at(1), *price);
        load_data();
        systemServices().showInfo("Success", "Product added!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void ProductView::delete_product(std::int64_t product_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this product?"))
        return;
    db_.delete_product(product_id);
    load_data();
}

} // namespace corvanta
