#include "views/CustomerView.h"

#include "common/SystemServices.h"
#include "database/DatabaseError.h"
#include "database/TemporaryKeyError.h"
#include "kit/EntryDialog.h"
#include "kit/RowList.h"
#include "views/CsvActions.h"

#include <exception>

namespace corvanta {

namespace {
const std::vector<std::string> customerFields = {"Name", "Phone", "Email", "Address", "Tax PIN"};
constexpr int taxPinField = 4;
} // namespace

CustomerView::CustomerView(QWidget* parent)
    : RecordListPage(parent, {"👥 Customer Database",
                              "+ Add Customer",
                              {{"Name", 200, int(CustomerSort::Name)},
                               {"Phone", 150, int(CustomerSort::Phone)},
                               {"Email", 200, int(CustomerSort::Email)}},
                              "Failed to delete customer",
                              "Failed to edit customer",
                              "customers",
                              true}) {
    create_widgets();
    load_data();
}

CustomerSearch CustomerView::search() const {
    CustomerSearch search;
    search.text = searchText();
    if (sortKey() >= 0)
        search.sort = static_cast<CustomerSort>(sortKey());
    search.direction = sortDirection();
    return search;
}

std::int64_t CustomerView::countRows() {
    return db_.countCustomers(search());
}

std::vector<RecordListPage::ListedRow> CustomerView::fetchRows(RowRange range) {
    std::vector<ListedRow> rows;
    for (const Customer& c : db_.searchCustomers(search(), range))
        rows.push_back({c.id,
                        {QString::fromStdString(c.name), QString::fromStdString(c.phone),
                         QString::fromStdString(c.email)}});
    return rows;
}

void CustomerView::load_data() {
    refresh();
}

void CustomerView::exportRecords() {
    exportCsvThroughDialog(db_, CsvExportKind::Customers, "customers.csv",
                           CsvExportOptions{taxPinsChosen()});
}

void CustomerView::importRecords() {
    if (importCustomersThroughDialog(db_))
        load_data();
}

void CustomerView::add_customer() {
    auto values = EntryDialog::ask(this, "Add Customer", customerFields);
    if (!values)
        return;
    try {
        const auto& v = *values;
        try {
            db_.add_customer(v.at(0), v.at(1), v.at(2), v.at(3), v.at(4));
        } catch (const TemporaryKeyError& refused) {
            // the rest of the record is worth keeping; the user is told why the PIN is not
            db_.add_customer(v.at(0), v.at(1), v.at(2), v.at(3), std::nullopt);
            load_data();
            systemServices().showWarning("Customer added without its tax PIN", refused.what());
            return;
        }
        load_data();
        systemServices().showInfo("Success", "Customer added!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void CustomerView::edit_customer(std::int64_t customer_id) {
    const std::optional<Customer> customer = db_.get_customer(customer_id);
    if (!customer) {
        systemServices().showError("Error", "This customer no longer exists.");
        load_data();
        return;
    }
    std::string pin;
    bool unreadable = false;
    try {
        pin = db_.decrypt_data(customer->tax_pin).value_or("");
    } catch (const UnreadableField&) {
        unreadable = true;
    }
    EntryDialog dialog(this, "Edit Customer", customerFields,
                       {customer->name, customer->phone, customer->email, customer->address, pin});
    if (unreadable)
        dialog.entries()[taxPinField]->setPlaceholderText(
            "Unreadable: type a new PIN to replace it");
    const std::optional<EntryDialog::Values> values = dialog.wait();
    if (!values)
        return;
    try {
        const auto& v = *values;
        // An empty entry over an unreadable or absent PIN keeps what is stored.
        std::optional<std::string> tax_pin = v.at(taxPinField);
        if (tax_pin->empty() && (unreadable || !customer->tax_pin))
            tax_pin.reset();
        db_.update_customer(customer_id, v.at(0), v.at(1), v.at(2), v.at(3), tax_pin);
        load_data();
        systemServices().showInfo("Success", "Customer updated!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void CustomerView::delete_customer(std::int64_t customer_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this customer?"))
        return;
    db_.delete_customer(customer_id);
    load_data();
}

} // namespace corvanta
