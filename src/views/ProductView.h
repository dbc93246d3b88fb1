#pragma once

// The Products page: the products the search box finds (name, description) as rows with
// the price as money text and a "Delete" button, sortable by name and price; an add button
// that asks for a new one through the entry dialog; CSV export and import. The
// page is built afresh on every visit; building and filling it are not guarded, so a store
// failure there reaches whoever builds the page.

#include "views/RecordListPage.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace corvanta {

class ProductView : public RecordListPage {
    Q_OBJECT
public:
    explicit ProductView(QWidget* parent);

    // Reads the currency symbol, counts the products found again and rebuilds the list.
    void load_data();
    // Asks for name, description, price and unit; a price that is no number and a unit that
    // is no UN/ECE Recommendation 20 code are refused. An empty unit is "C62" (piece).
    void add_product();
    // Asks for confirmation, then deletes and refills the list.
    void delete_product(std::int64_t product_id);
    // Opens the adding dialog filled with the stored product and stores the changes; the
    // documents already issued keep their own names and prices.
    void edit_product(std::int64_t product_id);

protected:
    void addRecord() override { add_product(); }
    void deleteRecord(std::int64_t id) override { delete_product(id); }
    void editRecord(std::int64_t id) override { edit_product(id); }
    void exportRecords() override;
    void importRecords() override;
};

} // namespace corvanta
