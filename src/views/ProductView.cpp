/*
 * Shows the stored products as a searchable, sortable list and lets the user add, edit, delete,
 * export and import them. The constructor hands RecordListPage the texts, columns and the two read
 * functions, and the base calls back through the record hooks when a button is clicked. Adding and
 * editing share one field list and one check of the typed values, and both reload the list before
 * they report success. The two read functions also run on the search's thread, so they use just
 * the store and query they are given.
 */
#include "views/ProductView.h"

#include "common/Formatting.h"
#include "common/SystemServices.h"
#include "einvoice/CodeLists.h"
#include "kit/EntryDialog.h"
#include "kit/RowList.h"
#include "views/CsvActions.h"

#include <exception>

namespace corvanta {

namespace {
const char* const unitField = "Unit (C62 piece, HUR hour, KGM kilogram, ...)";
const char* const unitMessage =
    "Unit must be a UN/ECE unit code, such as C62 (piece), HUR (hour), KGM (kilogram), "
    "MTR (metre), LTR (litre) or DAY (day)";
// The order is relied on by index: readTyped takes 2 as the price and 3 as the unit, the callers
// take 0 and 1 as name and description, and edit_product fills the dialog in the same order.
const std::vector<std::string> productFields = {"Product Name", "Description", "Price", unitField};
constexpr const char* priceRefusal = "Price must be a number (e.g., 50.00)";

// The typed price and unit (in capitals, a piece when empty), or nothing after telling the
// user what is wrong.
struct TypedProduct {
    double price = 0;
    std::string unit;
};
// Checks the price first and stops at the first refusal, so the user gets one error box even when
// both values are wrong.
std::optional<TypedProduct> readTyped(const std::vector<std::string>& v) {
    const std::optional<double> price = parseTypedNumber(v.at(2));
    if (!price) {
        systemServices().showError("Error", priceRefusal);
        return std::nullopt;
    }
    // Normalised before the check, so " kgm " is looked up and stored as "KGM", and a field of
    // blanks counts as empty.
    const QString typedUnit = QString::fromStdString(v.at(3)).trimmed().toUpper();
    const std::string unit = typedUnit.isEmpty() ? defaultUnitCode : typedUnit.toStdString();
    if (!einvoice::isUnitCode(unit)) {
        systemServices().showError("Error", unitMessage);
        return std::nullopt;
    }
    return TypedProduct{*price, unit};
}

// Must build the same search as listProducts, because the list's length comes from here and its
// rows from there.
std::int64_t countProducts(DatabaseManager& store, const RecordListPage::Query& query) {
    return store.countProducts(query.as<ProductSearch>());
}

std::vector<RecordListPage::ListedRow>
listProducts(DatabaseManager& store, const RecordListPage::Query& query, RowRange range) {
    // With each page of rows, as a search reads them on a thread of its own.
    const std::string currency = store.get_currency_symbol();
    std::vector<RecordListPage::ListedRow> rows;
    for (const Product& p : store.searchProducts(query.as<ProductSearch>(), range))
        rows.push_back({p.id,
                        {QString::fromStdString(p.name),
                         QString::fromStdString(formatMoney(p.price, currency)),
                         QString::fromStdString(p.unit)}});
    return rows;
}
} // namespace

// The sort keys are ProductSort values as plain ints, which Query::as casts back; "Unit" has none
// and so cannot be sorted by. The nullptr means no extra row button, the false no tax PIN box.
ProductView::ProductView(QWidget* parent)
    : RecordListPage(parent, {"📦 Product Database",
                              "+ Add Product",
                              {{"Product Name", 300, int(ProductSort::Name)},
                               {"Price", 150, int(ProductSort::Price)},
                               {"Unit", 80}},
                              "Failed to delete product",
                              "Failed to edit product",
                              nullptr,
                              "products",
                              false,
                              {countProducts, listProducts}}) {
    // The widgets come first, since load_data sets the row count on the list they create.
    create_widgets();
    load_data();
}

void ProductView::load_data() {
    refresh();
}

void ProductView::exportRecords() {
    exportCsvThroughDialog(db_, CsvExportKind::Products, "products.csv");
}

void ProductView::importRecords() {
    if (importProductsThroughDialog(db_))
        load_data();
}

void ProductView::add_product() {
    auto values = EntryDialog::ask(this, "Add Product", productFields);
    if (!values)
        return;
    try {
        const auto& v = *values;
        const std::optional<TypedProduct> typed = readTyped(v);
        if (!typed)
            return;
        db_.add_product(v.at(0), v.at(1), typed->price, typed->unit);
        load_data();
        systemServices().showInfo("Success", "Product added!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void ProductView::edit_product(std::int64_t product_id) {
    // Read again from the store, because a list row lacks the description, holds the price as
    // money text and may be out of date.
    const std::optional<Product> product = db_.get_product(product_id);
    if (!product) {
        systemServices().showError("Error", "This product no longer exists.");
        // Refills the list so that the row of the vanished product goes away.
        load_data();
        return;
    }
    // The price as its shortest exact text, so that saving unchanged stores the same number.
    auto values = EntryDialog::ask(
        this, "Edit Product", productFields,
        {product->name, product->description, shortestDecimal(product->price), product->unit});
    if (!values)
        return;
    try {
        const std::optional<TypedProduct> typed = readTyped(*values);
        if (!typed)
            return;
        db_.update_product(product_id, (*values).at(0), (*values).at(1), typed->price, typed->unit);
        load_data();
        systemServices().showInfo("Success", "Product updated!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

// Catches nothing itself: from the Delete button, a store failure passes up to the
// runReportingFailure call in createRow.
void ProductView::delete_product(std::int64_t product_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this product?"))
        return;
    db_.delete_product(product_id);
    load_data();
}

} // namespace corvanta
