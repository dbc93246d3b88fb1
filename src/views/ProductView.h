#pragma once

// The Products page: every stored product as a row with its price as money text and a
// "Delete" button, and an add button that asks for a new one through the entry dialog. The
// page is built afresh on every visit; building and filling it are not guarded, so a store
// failure there reaches whoever builds the page.

#include "views/RecordListPage.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace corvanta {

class ProductView : public RecordListPage {
    Q_OBJECT
public:
    explicit ProductView(QWidget* parent);

    // Reads every product and the currency symbol again and rebuilds the list from them.
    void load_data();
    // Asks for name, description and price; a price that is no number is refused.
    void add_product();
    // Asks for confirmation, then deletes and refills the list.
    void delete_product(std::int64_t product_id);

protected:
    ListedRow listedRow(int index) const override;
    void addRecord() override { add_product(); }
    void deleteRecord(std::int64_t id) override { delete_product(id); }

private:
    struct ListedProduct {
        std::int64_t id;
        QString name;
        double price;
    };

    std::vector<ListedProduct> products_;
    std::string currency_;
};

} // namespace corvanta
