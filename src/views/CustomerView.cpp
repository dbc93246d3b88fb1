/*
 * Fills the generic record list with customers and handles what its buttons ask for. The base page
 * gets two free functions, one counting and one listing, and calls back through the overrides for
 * adding, editing, deleting, statements and CSV. Adding and editing share one list of entry
 * fields, whose values are picked out by position. Each change to the store is followed by
 * load_data, so that the rows shown match what is stored.
 */
#include "views/CustomerView.h"

#include "common/CalendarDate.h"
#include "common/Clock.h"
#include "common/PathText.h"
#include "common/SystemServices.h"
#include "database/DatabaseError.h"
#include "database/TemporaryKeyError.h"
#include "einvoice/CodeLists.h"
#include "kit/EntryDialog.h"
#include "kit/RowList.h"
#include "pdf/StatementPdf.h"
#include "views/CsvActions.h"

#include <exception>
#include <stdexcept>

namespace corvanta {

namespace {
// The one-line address is what documents print; the parts after the PIN are what an
// e-invoice carries.
const std::vector<std::string> customerFields = {"Name",    "Phone",     "Email",
                                                 "Address", "Tax PIN",   "Street",
                                                 "City",    "Post Code", "Country Code (e.g. KE)"};
// Positions in customerFields. The add and edit code also uses bare positions, 0 to 3 for name to
// address and 5 to 7 for street to post code, so a reordered or extended list needs all of them
// changed together.
constexpr int taxPinField = 4;
constexpr std::size_t countryField = 8;

// The typed country in capitals, or nothing after telling the user what a code looks like.
std::optional<std::string> countryCode(const std::string& typed) {
    // Typing " ke " gives "KE". An empty entry passes as an empty string, since the country is
    // optional; nullopt means refused, with the message already shown, so callers just return.
    const std::string country = QString::fromStdString(typed).trimmed().toUpper().toStdString();
    if (!country.empty() && !einvoice::isCountryCode(country)) {
        systemServices().showError("Error", "Country Code must be a two-letter code such as KE");
        return std::nullopt;
    }
    return country;
}

// Reads the same CustomerSearch from the query as listCustomers does, so that the count and the
// listed rows describe one result.
std::int64_t countCustomers(DatabaseManager& store, const RecordListPage::Query& query) {
    return store.countCustomers(query.as<CustomerSearch>());
}

// The tax PIN stays sealed: the list never shows it.
std::vector<RecordListPage::ListedRow>
listCustomers(DatabaseManager& store, const RecordListPage::Query& query, RowRange range) {
    // The cells must stand in the order of the columns given to the constructor: name, phone,
    // e-mail. The id travels with each row, and it is what the row actions take.
    std::vector<RecordListPage::ListedRow> rows;
    for (const Customer& c : store.searchCustomers(query.as<CustomerSearch>(), range))
        rows.push_back({c.id,
                        {QString::fromStdString(c.name), QString::fromStdString(c.phone),
                         QString::fromStdString(c.email)}});
    return rows;
}
} // namespace

// Each column carries its CustomerSort value as an int. The widgets have to exist before load_data
// refreshes them, hence the order in the body.
CustomerView::CustomerView(QWidget* parent)
    : RecordListPage(parent, {"👥 Customer Database",
                              "+ Add Customer",
                              {{"Name", 200, int(CustomerSort::Name)},
                               {"Phone", 150, int(CustomerSort::Phone)},
                               {"Email", 200, int(CustomerSort::Email)}},
                              "Failed to delete customer",
                              "Failed to edit customer",
                              "📄 Statement",
                              "customers",
                              true,
                              {countCustomers, listCustomers}}) {
    create_widgets();
    load_data();
}

void CustomerView::load_data() {
    refresh();
}

void CustomerView::exportRecords() {
    exportCsvThroughDialog(db_, CsvExportKind::Customers, "customers.csv",
                           CsvExportOptions{taxPinsChosen()});
}

// The list is read again only when rows were stored; a cancelled or failed import leaves it as it
// is.
void CustomerView::importRecords() {
    if (importCustomersThroughDialog(db_))
        load_data();
}

// Cancelling the dialog changes nothing. Any exception from storing or reloading ends in the error
// box, including one from the second attempt without the PIN, because that runs inside the outer
// try.
void CustomerView::add_customer() {
    auto values = EntryDialog::ask(this, "Add Customer", customerFields);
    if (!values)
        return;
    try {
        const auto& v = *values;
        const std::optional<std::string> country = countryCode(v.at(countryField));
        if (!country)
            return;
        const PostalAddress postal{v.at(5), v.at(6), v.at(7), *country};
        // Only a refusal over the temporary key leads to a second attempt; other errors go on to
        // the outer handler. The first call must have stored nothing when it throws this, or the
        // customer would be there twice.
        try {
            db_.add_customer(v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), postal);
        } catch (const TemporaryKeyError& refused) {
            // the rest of the record is worth keeping; the user is told why the PIN is not
            db_.add_customer(v.at(0), v.at(1), v.at(2), v.at(3), std::nullopt, postal);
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

// The customer is read afresh by id, as the row clicked may be out of date. Store failures before
// the dialog opens are not caught here and reach the caller.
void CustomerView::edit_customer(std::int64_t customer_id) {
    const std::optional<Customer> customer = db_.get_customer(customer_id);
    if (!customer) {
        systemServices().showError("Error", "This customer no longer exists.");
        // The row clicked stands for a record that is gone, so the list is read again to drop it.
        load_data();
        return;
    }
    std::string pin;
    bool unreadable = false;
    // An unreadable PIN must not block editing the other fields: pin stays empty and the flag
    // records why. A customer without a PIN also gives an empty entry, but with the flag unset.
    try {
        pin = db_.decrypt_data(customer->tax_pin).value_or("");
    } catch (const UnreadableField&) {
        unreadable = true;
    }
    const PostalAddress& postal = customer->postal;
    EntryDialog dialog(this, "Edit Customer", customerFields,
                       {customer->name, customer->phone, customer->email, customer->address, pin,
                        postal.street, postal.city, postal.post_code, postal.country});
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
        // Here nullopt stands for "leave the PIN alone". A readable PIN that the user has cleared
        // does not meet the condition, so the empty string itself is passed to update_customer,
        // which keeps the two cases apart.
        if (tax_pin->empty() && (unreadable || !customer->tax_pin))
            tax_pin.reset();
        const std::optional<std::string> country = countryCode(v.at(countryField));
        if (!country)
            return;
        db_.update_customer(customer_id, v.at(0), v.at(1), v.at(2), v.at(3), tax_pin,
                            {v.at(5), v.at(6), v.at(7), *country});
        load_data();
        systemServices().showInfo("Success", "Customer updated!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void CustomerView::statement(std::int64_t customerId) {
    // Three calendar months up to today, unless the user asks for another period.
    const LocalDateTime now = clock().now();
    // Counts months from year 0 with January as 0, so that going back two months crosses a year by
    // plain division. For February 2025: 2025 * 12 + 2 - 1 - 2 = 24299, which gives year 2024 and
    // remainder 11, so the period starts on 2024-12-01.
    const int monthIndex = now.year * 12 + now.month - 1 - 2;
    const std::string from = CalendarDate::of(monthIndex / 12, monthIndex % 12 + 1, 1).text();
    const std::string to = CalendarDate::of(now.year, now.month, now.day).text();
    const auto period = EntryDialog::ask(this, "Customer Statement",
                                         {"From (YYYY-MM-DD)", "To (YYYY-MM-DD)"}, {from, to});
    if (!period)
        return;
    try {
        const std::string& first = period->at(0);
        const std::string& last = period->at(1);
        // The parsed dates are used only as a check; the statement and the suggested file name get
        // the text as typed. Throwing leads to the same error box as a failed write.
        if (!CalendarDate::parse(first) || !CalendarDate::parse(last))
            throw std::invalid_argument("Dates must be written as YYYY-MM-DD");
        const std::optional<std::filesystem::path> path = systemServices().askSaveFileName(
            {"Save Statement PDF", {{"PDF Files", "*.pdf"}}, ".pdf", "Statement-" + last + ".pdf"});
        if (!path || path->empty())
            return;
        StatementPdf(db_).write(customerId, first, last, *path);
        systemServices().showInfo("Success", "Statement saved to:\n" + utf8Text(*path));
        // Runs after the file is written and reported, so a failure to open it leaves the saved
        // statement in place.
        if (!systemServices().openWithDefaultApplication(*path))
            throw std::runtime_error("No application opened " + utf8Text(*path));
    } catch (const std::exception& e) {
        systemServices().showError("Error",
                                   std::string("Failed to create statement:\n") + e.what());
    }
}

// A failing delete is not caught here: the exception reaches the caller and the list is not
// reloaded.
void CustomerView::delete_customer(std::int64_t customer_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this customer?"))
        return;
    db_.delete_customer(customer_id);
    load_data();
}

} // namespace corvanta
