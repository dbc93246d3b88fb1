#include "views/CustomerView.h"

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

constexpr Column headerColumns[] = {
    {"Name", 200}, {"Phone", 150}, {"Email", 200}, {"Actions", 100}};
constexpr int nameWidth = 200;
constexpr int phoneWidth = 150;
constexpr int emailWidth = 200;
constexpr int deleteWidth = 80;
constexpr int rowHeight = 50;
// The toolkit's frames have rounded corners unless told otherwise.
constexpr int frameRadius = 6;

// A row's cells stand side by side from the left, 10 px apart from their neighbours.
void addCell(QHBoxLayout* cells, QWidget* cell, int width) {
    cell->setFixedWidth(width);
    place(cells, cell, Pad::xy(10, 0), Qt::AlignVCenter);
}

QString text(const Value& value) {
    return QString::fromStdString(toText(value));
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

CustomerView::CustomerView(QWidget* parent)
    : Page(parent) {
    create_widgets();
    load_data();
}

void CustomerView::create_widgets() {
    QVBoxLayout* column = vstack(this);
    auto* title =
        new Label(this, "👥 Customer Database", arial_font(24, true), colors["text-primary"]);
    place(column, title, Pad::xy(0, 20), Qt::AlignHCenter);

    auto* add =
        new Button(this, "+ Add Customer", colors["accent_green"], fixed_colors::BUTTON_TEXT);
    connect(add, &QAbstractButton::clicked, this, [this] { add_customer(); });
    place(column, add, Pad::xy(0, 10), Qt::AlignHCenter);

    place(column, _create_header(), {20, 10, 20, 0});

    scroll_frame = new RowList(this, rowHeight, Pad::xy(0, 2), colors["bg_secondary"], frameRadius);
    scroll_frame->setMinimumHeight(300);
    scroll_frame->setRowFactory(
        [this](int index, QWidget* parent) { return _create_row(index, parent); });
    place(column, scroll_frame, Pad::xy(20, 10), {}, 1);
}

Frame* CustomerView::_create_header() {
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

QWidget* CustomerView::_create_row(int index, QWidget* parent) {
    const ListedCustomer& customer = customers_[index];
    auto* row = new Frame(parent, colors["bg_tertiary"], frameRadius);
    QHBoxLayout* cells = hstack(row);
    auto label = [&](const QString& value) {
        return new Label(row, value, arial_font(10), colors["text-primary"]);
    };
    addCell(cells, label(customer.name), nameWidth);
    addCell(cells, label(customer.phone), phoneWidth);
    addCell(cells, label(customer.email), emailWidth);
    auto* remove = new Button(row, "Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    const std::int64_t id = customer.id;
    connect(remove, &QAbstractButton::clicked, this, [this, id] {
        runClickAction("Failed to delete customer", [&] { delete_customer(id); });
    });
    addCell(cells, remove, deleteWidth);
    cells->addStretch(1);
    return row;
}

void CustomerView::load_data() {
    std::vector<ListedCustomer> listed;
    for (const Row& row : db.get_all_customers())
        listed.push_back({toInt(row.at(0)), text(row.at(1)), text(row.at(2)), text(row.at(3))});
    customers_ = std::move(listed);
    scroll_frame->setRowCount(int(customers_.size()));
}

void CustomerView::add_customer() {
    auto values =
        EntryDialog::ask(this, "Add Customer", {"Name", "Phone", "Email", "Address", "Tax PIN"});
    if (!values)
        return;
    try {
        const auto& v = *values;
        db.add_customer(v.at(0), v.at(1), v.at(2), v.at(3), v.at(4));
        load_data();
        systemServices().showInfo("Success", "Customer added!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void CustomerView::delete_customer(std::int64_t customer_id) {
    if (!systemServices().askYesNo("Confirm", "Are you sure you want to delete this customer?"))
        return;
    db.delete_customer(customer_id);
    load_data();
}

} // namespace corvanta
