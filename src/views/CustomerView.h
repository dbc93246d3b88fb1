#pragma once

// The Customers page: the customers the search box finds (name, phone, e-mail, address) as
// rows with "✏️ Edit", "📄 Statement" and "Delete" buttons, sortable by name, phone and
// e-mail; an add button that asks for a new one through the entry dialog; CSV export (tax
// PINs only when ticked) and import. The page is built afresh on every visit; building and
// filling it are not guarded, so a store failure
// there reaches whoever builds the page.

#include "views/RecordListPage.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace corvanta {

class CustomerView : public RecordListPage {
    Q_OBJECT
public:
    explicit CustomerView(QWidget* parent);

    // Counts the customers found again and rebuilds the list from them.
    void load_data();
    // Asks for the five fields and the postal address and stores them as typed, the country
    // code in capitals; a country code that is none is refused. Failures show in "Error".
    void add_customer();
    // Asks for confirmation, then deletes and refills the list.
    void delete_customer(std::int64_t customer_id);
    // Opens the adding dialog filled with the stored customer, the tax PIN decrypted (or
    // marked unreadable and kept unless a new one is typed), and stores the changes.
    void edit_customer(std::int64_t customer_id);
    // Asks for the period (the last three calendar months to start with) and a file, then
    // writes the customer's statement there and opens it; failures show in "Error".
    void statement(std::int64_t customerId);

protected:
    void addRecord() override { add_customer(); }
    void deleteRecord(std::int64_t id) override { delete_customer(id); }
    void editRecord(std::int64_t id) override { edit_customer(id); }
    void rowAction(std::int64_t id) override { statement(id); }
    void exportRecords() override;
    void importRecords() override;
};

} // namespace corvanta
