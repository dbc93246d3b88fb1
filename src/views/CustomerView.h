#pragma once

// The Customers page: every stored customer as a row with a "Delete" button, and an add
// button that asks for a new one through the entry dialog. The page is built afresh on every
// visit; building and filling it are not guarded, so a store failure there reaches whoever
// builds the page.

#include "database/DatabaseManager.h"
#include "views/Page.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace corvanta {

class RowList;

class CustomerView : public Page {
    Q_OBJECT
public:
    explicit CustomerView(QWidget* parent);

    void create_widgets();
    // Reads every customer again and rebuilds the list from it.
    void load_data();
    // Asks for the five fields and stores them as typed; failures show in "Error".
    void add_customer();
    // Asks for confirmation, then deletes and refills the list.
    void delete_customer(std::int64_t customer_id);

    DatabaseManager db;
    // The list area; only the rows in view are built.
    RowList* scroll_frame = nullptr;

private:
    struct ListedCustomer {
        std::int64_t id;
        QString name;
        QString phone;
        QString email;
    };

    Frame* _create_header();
    QWidget* _create_row(int index, QWidget* parent);

    std::vector<ListedCustomer> customers_;
};

} // namespace corvanta
