#include "views/CustomerView.h"

#include "common/SystemServices.h"
#include "database/TemporaryKeyError.h"
#include "kit/EntryDialog.h"
#include "kit/RowList.h"

#include <exception>

namespace corvanta {

CustomerView::CustomerView(QWidget* parent)
    : RecordListPage(parent, {"👥 Customer Database",
                              "+ Add Customer",
                              {{"Name", 200}, {"Phone", 150}, {"Email", 200}},
                              "Failed to delete customer"}) {
    create_widgets();
    load_data();
}

RecordListPage::ListedRow CustomerView::listedRow(int index) const {
    const ListedCustomer& customer = customers_[index];
    return {customer.id, {customer.name, customer.phone, customer.email}};
}

void CustomerView::load_data() {
    std::vector<ListedCustomer> listed;
    for (const Customer& c : db_.get_all_customers())
        listed.push_back({c.id, QString::fromStdString(c.name), QString::fromStdString(c.phone),
                          QString::fromStdString(c.email)});
    customers_ = std::move(listed);
    scroll_frame()->setRowCount(int(customers_.size()));
}

void CustomerView::add_customer() {
    auto values =
        EntryDialog::ask(this, "Add Customer", {"Name", "Phone", "Email", "Address", "Tax PIN"});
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

void CustomerView::delete_customer(std::int64_t customer_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this customer?"))
        return;
    db_.delete_customer(customer_id);
    load_data();
}

} // namespace corvanta
