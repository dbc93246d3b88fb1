// The document editor: the upper section of the Invoices page.

#include "views/InvoiceView.h"

#include "common/Formatting.h"
#include "common/SystemServices.h"
#include "kit/Button.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextVariable.h"
#include "views/QtText.h"

#include <QStringListModel>

#include <cmath>
#include <stdexcept>

namespace corvanta {

namespace {

constexpr int frameRadius = 6;
const QString selectCustomer = "Select Customer";

struct Column {
    const char* title;
    int width;
};

constexpr Column itemColumns[] = {
    {"Product", 300}, {"Qty", 80}, {"Price", 100}, {"Total", 100}, {"Action", 80}};

// Editor totals: the currency symbol, two decimals, no thousands separator ("KES-10.00"); an
// exact half cent goes to the even digit, as in all money text.
QString editorMoney(const std::string& currency, double amount) {
    return qs(currency + formatTwoDecimals(amount));
}

// An empty entry counts as 0; anything else must read as a number.
std::optional<double> typedNumber(const Entry* entry) {
    const std::string text = entry->get();
    return text.empty() ? std::optional<double>(0) : parseTypedNumber(text);
}

// The figures a save stores must be finite: "inf" and "nan" read as numbers, but a total
// computed from them is no amount (and a NaN is stored as NULL).
double finiteSetting(const Entry* entry, const char* refusal) {
    const std::optional<double> value = typedNumber(entry);
    if (!value || !std::isfinite(*value))
        throw std::invalid_argument(refusal);
    return *value;
}

std::optional<std::int64_t> leadingId(const QString& text) {
    // "[{id}] ..."
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    bool ok = false;
    const std::int64_t id = close > 1 ? text.mid(1, close - 1).toLongLong(&ok) : 0;
    return ok ? std::optional(id) : std::nullopt;
}

QString candidateText(const DocumentCandidate& doc, const char* kind, const std::string& currency) {
    return QString("[%1] %2: %3 (%4)")
        .arg(doc.id)
        .arg(kind, qs(doc.invoice_number), qs(formatMoney(doc.total_amount, currency)));
}

} // namespace

QString InvoiceView::money(double amount) const {
    return editorMoney(currency_, amount);
}

QWidget* InvoiceView::createHeaderRow(QWidget* parent) {
    auto* row = new Frame(parent);
    QHBoxLayout* box = hstack(row);
    place(box,
          new Label(row, "📄 Create New Document", arial_font(20, true), colors["text-primary"]), {},
          Qt::AlignLeft | Qt::AlignVCenter);
    box->addStretch(1);
    doc_type_var_ = new TextVariable("Invoice", this);
    doc_type_menu_ =
        new OptionMenu(row, {"Invoice", "Receipt", "Quotation", "Delivery Note", "Credit Note"},
                       doc_type_var_, [this](const QString& type) { on_doc_type_change(type); });
    doc_type_menu_->setFixedWidth(200);
    doc_type_menu_->setColors(colors["bg_tertiary"], colors["text-primary"]);
    doc_type_menu_->setButtonColor(colors["accent_blue"]);
    doc_type_menu_->setButtonHoverColor(fixed_colors::MENU_HOVER);
    place(box, doc_type_menu_, {}, Qt::AlignVCenter);
    return row;
}

QWidget* InvoiceView::createLinkRow(QWidget* parent) {
    auto* row = new Frame(parent);
    clip_to_width(row);
    QHBoxLayout* box = hstack(row);
    place(box,
          new Label(row, "🔗 Link to Previous Document:", arial_font(12, true),
                    colors["text-primary"]),
          Pad::xy(10, 0), Qt::AlignVCenter);
    link_options_ = {"None"};
    link_doc_combo_ = new ComboBox(row, link_options_);
    // 400 px, or down to 200 where the window is too narrow for the row and its button.
    link_doc_combo_->setFixedHeight(35);
    link_doc_combo_->setMinimumWidth(200);
    link_doc_combo_->setMaximumWidth(400);
    link_doc_combo_->resize(400, 35);
    link_doc_combo_->setColors(colors["bg_tertiary"], colors["text-primary"]);
    link_doc_combo_->set("None");
    connect(link_doc_combo_, &ComboBox::picked, this, [this] { on_link_change(); });
    place(box, link_doc_combo_, Pad::xy(10, 0), Qt::AlignVCenter, 1);
    auto* refresh =
        new Button(row, "🔄 Refresh Links", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    connect(refresh, &QAbstractButton::clicked, this, [this] { load_linked_docs(); });
    place(box, refresh, Pad::xy(5, 0), Qt::AlignVCenter);
    box->addStretch(0); // takes only what the box leaves over
    return row;
}

QWidget* InvoiceView::createCustomerRow(QWidget* parent) {
    auto* row = new Frame(parent);
    QHBoxLayout* box = hstack(row);
    place(box, new Label(row, "Customer:", arial_font(12, true), colors["text-primary"]),
          Pad::xy(5, 0), Qt::AlignVCenter);
    customer_combo_ = new ComboBox(row, {selectCustomer});
    customer_combo_->setFixedWidth(300);
    customer_combo_->setColors(colors["bg_tertiary"], colors["text-primary"]);
    customer_combo_->set(selectCustomer);
    connect(customer_combo_, &ComboBox::picked, this, [this] { load_linked_docs(); });
    place(box, customer_combo_, Pad::xy(5, 0), Qt::AlignVCenter);
    box->addStretch(1);
    return row;
}

QWidget* InvoiceView::createItemHeader(QWidget* parent) {
    auto* header = new Frame(parent, colors["header_bg"], frameRadius);
    clip_to_width(header);
    header->setFixedHeight(40);
    QHBoxLayout* box = hstack(header);
    for (const Column& c : itemColumns) {
        auto* label = new Label(header, c.title, arial_font(12, true), colors["text-primary"]);
        label->setFixedWidth(c.width);
        place(box, label, Pad::xy(5, 0), Qt::AlignVCenter);
    }
    box->addStretch(1);
    return header;
}

QWidget* InvoiceView::createItemsArea(QWidget* parent) {
    items_container_ = new Frame(parent);
    QVBoxLayout* box = vstack(items_container_);
    items_scroll_ = new ScrollableFrame(items_container_, colors["bg_secondary"], frameRadius);
    items_scroll_->setFixedHeight(200);
    place(box, items_scroll_);
    return items_container_;
}

QWidget* InvoiceView::createTotalsCard(QWidget* parent) {
    auto* row = new Frame(parent);
    QHBoxLayout* box = hstack(row);
    box->addStretch(1);
    auto* card = new Frame(row, colors["card_bg"], frameRadius);
    card->setFixedWidth(400);
    QVBoxLayout* lines = vstack(card);

    subtotal_lbl_ =
        new Label(card, "Subtotal: " + money(0), arial_font(12), colors["text-primary"]);
    subtotal_lbl_->setAlignment(Qt::AlignCenter);
    place(lines, subtotal_lbl_, Pad::xy(20, 5));
    const auto addEntry = [&](const char* placeholder) {
        auto* entry = new Entry(card, placeholder);
        entry->setFixedWidth(100);
        entry->setColors(colors["input_bg"], colors["text-primary"]);
        connect(entry, &QLineEdit::textEdited, this, [this] { calculate_totals(); });
        place(lines, entry, Pad::xy(20, 5), Qt::AlignHCenter);
        return entry;
    };
    tax_entry_ = addEntry("Tax %");
    discount_entry_ = addEntry("Discount");
    total_lbl_ =
        new Label(card, "Grand Total: " + money(0), arial_font(16, true), colors["text-primary"]);
    total_lbl_->setAlignment(Qt::AlignCenter);
    place(lines, total_lbl_, Pad::xy(20, 10));

    place(box, card);
    return row;
}

QWidget* InvoiceView::createActionRow(QWidget* parent) {
    auto* row = new Frame(parent);
    QHBoxLayout* box = hstack(row);
    box->addStretch(1);
    auto* pdf = new Button(row, "📄 Download PDF", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    connect(pdf, &QAbstractButton::clicked, this, [this] { download_pdf(); });
    place(box, pdf, Pad::xy(5, 0));
    auto* save =
        new Button(row, "💾 Save Document", colors["accent_green"], fixed_colors::BUTTON_TEXT);
    connect(save, &QAbstractButton::clicked, this, [this] { save_invoice(); });
    place(box, save, Pad::xy(5, 0));
    return row;
}

void InvoiceView::load_customers() {
    customer_map_.clear();
    customer_keys_.clear();
    for (const Customer& customer : db_.get_all_customers()) {
        const QString key = QString("%1 (%2)").arg(qs(customer.name), qs(customer.phone));
        // A shared key keeps the place of the first customer and stands for the last.
        if (!customer_map_.contains(key))
            customer_keys_ << key;
        customer_map_.insert(key, customer.id);
    }
    customer_combo_->setValues(customer_keys_.isEmpty() ? QStringList{selectCustomer}
                                                        : customer_keys_);
    customer_combo_->set(selectCustomer);
}

void InvoiceView::load_products() {
    product_map_.clear();
    product_keys_.clear();
    for (const Product& product : db_.get_all_products()) {
        const QString key =
            QString("%1 - %2%3")
                .arg(qs(product.name), qs(currency_), qs(shortestDecimal(product.price)));
        if (!product_map_.contains(key))
            product_keys_ << key;
        product_map_.insert(key, product);
    }
    product_model_->setStringList(product_keys_);
}

void InvoiceView::on_doc_type_change(const QString& type) {
    doc_info_label_->setText("Creating: " + type);
    load_linked_docs();
}

std::optional<std::int64_t> InvoiceView::chosenCustomerId() const {
    const QString text = customer_combo_->currentText();
    const auto it = customer_map_.constFind(text);
    if (text == selectCustomer || it == customer_map_.cend())
        return std::nullopt;
    return *it;
}

void InvoiceView::load_linked_docs() {
    const QString type = doc_type_var_->get();
    QStringList entries{"None"};
    if (const std::optional<std::int64_t> customer = chosenCustomerId()) {
        const auto addInvoices = [&] {
            for (const DocumentCandidate& doc : db_.get_unpaid_invoices_for_customer(*customer))
                entries << candidateText(doc, "INV", currency_);
        };
        const auto addQuotations = [&] {
            for (const DocumentCandidate& doc : db_.get_quotations_for_customer(*customer))
                entries << candidateText(doc, "QUO", currency_);
        };
        if (type == "Invoice") {
            addQuotations();
        } else if (type == "Receipt") {
            addInvoices();
        } else if (type == "Delivery Note") {
            addInvoices();
            addQuotations();
        } else if (type == "Credit Note") {
            entries << creditLinkEntries(*customer);
        }
    }
    // The shown text and the selection stay until the user picks again.
    link_doc_combo_->setValues(entries);
    link_options_ = entries;
}

void InvoiceView::on_link_change() {
    const QString text = link_doc_combo_->currentText();
    const std::optional<std::int64_t> id = text == "None" ? std::nullopt : leadingId(text);
    if (!id) {
        selected_link_id_.reset();
        selected_link_type_.reset();
        return;
    }
    selected_link_id_ = id;
    if (text.contains(" INV: "))
        selected_link_type_ = "INVOICE";
    else if (text.contains(" QUO: "))
        selected_link_type_ = "QUOTATION";
    else
        selected_link_type_ = "DELIVERY_NOTE";
    if (doc_type_var_->get() == "Credit Note" && selected_link_type_ == "INVOICE")
        fillCreditLines(*id);
}

void InvoiceView::add_item_row() {
    ItemRow row;
    row.frame = new Frame(items_scroll_->body(), colors["bg_tertiary"], frameRadius);
    row.frame->setFixedHeight(40);
    QHBoxLayout* box = hstack(row.frame);

    row.combo = new ComboBox(row.frame);
    row.combo->shareValues(product_model_);
    row.combo->setCurrentIndex(-1); // no product until the user picks or types one
    row.combo->setFixedWidth(280);
    row.combo->setColors(colors["input_bg"], colors["text-primary"]);
    place(box, row.combo, Pad::xy(2, 0), Qt::AlignVCenter);

    const auto addEntry = [&](const char* placeholder, int width) {
        auto* entry = new Entry(row.frame, placeholder);
        entry->setFixedWidth(width);
        entry->setColors(colors["input_bg"], colors["text-primary"]);
        place(box, entry, Pad::xy(2, 0), Qt::AlignVCenter);
        return entry;
    };
    row.qty = addEntry("Qty", 70);
    row.price = addEntry("Price", 90);
    row.total_lbl = new Label(row.frame, money(0), arial_font(10), colors["text-primary"]);
    row.total_lbl->setFixedWidth(90);
    place(box, row.total_lbl, Pad::xy(2, 0), Qt::AlignVCenter);

    auto* remove = new Button(row.frame, "X", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    remove->setFixedSize(30, 30);
    Frame* frame = row.frame;
    connect(remove, &QAbstractButton::clicked, this, [this, frame] { remove_item_row(frame); });
    place(box, remove, Pad::xy(2, 0), Qt::AlignVCenter);
    box->addStretch(1);

    for (Entry* entry : {row.qty, row.price})
        connect(entry, &QLineEdit::textEdited, this, [this, row] { update_row_total(row); });
    place(items_scroll_->bodyLayout(), row.frame, Pad::xy(5, 2));
    items_.push_back(row);
}

void InvoiceView::remove_item_row(Frame* row_frame) {
    std::erase_if(items_, [row_frame](const ItemRow& row) { return row.frame == row_frame; });
    // Deleted later: the row's own button is what asked for this.
    destroy_placed(row_frame);
    calculate_totals();
}

void InvoiceView::update_row_total(const ItemRow& row) {
    const std::optional<double> qty = typedNumber(row.qty);
    const std::optional<double> price = typedNumber(row.price);
    if (!qty || !price)
        return;
    row.total_lbl->setText(money(*qty * *price));
    calculate_totals();
}

void InvoiceView::calculate_totals() {
    // The sum of the row totals on show, as rounded there.
    double subtotal = 0;
    for (const ItemRow& row : items_) {
        const std::string shown = row.total_lbl->text().mid(qs(currency_).size()).toStdString();
        if (const std::optional<double> amount = parseTypedNumber(shown))
            subtotal += *amount;
    }
    subtotal_lbl_->setText("Subtotal: " + money(subtotal));
    const std::optional<double> tax_rate = typedNumber(tax_entry_);
    const std::optional<double> discount = typedNumber(discount_entry_);
    if (!tax_rate || !discount)
        return;
    const double total = subtotal + subtotal * *tax_rate / 100 - *discount;
    total_lbl_->setText("Grand Total: " + money(total));
}

std::optional<std::vector<LineRecord>> InvoiceView::lineRecords() const {
    std::vector<LineRecord> lines;
    for (const ItemRow& row : items_) {
        const std::string qtyText = row.qty->get();
        const std::string priceText = row.price->get();
        const std::optional<double> qty = parseTypedNumber(qtyText);
        const std::optional<double> price = parseTypedNumber(priceText);
        // Rows without a usable quantity and price are left out without a message (NaN is
        // not above 0). An infinite one is used, and the store refuses it with its reason,
        // rather than leaving out a line the user typed.
        if (!qty || !price || !(*qty > 0) || !(*price > 0))
            continue;
        const std::string text = row.combo->get();
        const std::string name = text.substr(0, text.find(" - "));
        lines.push_back({name, *qty, *price, *qty * *price});
    }
    if (lines.empty())
        return std::nullopt;
    return lines;
}

std::string InvoiceView::storeDocument(std::optional<std::int64_t> customer_id,
                                       const std::vector<LineRecord>& lines) {
    const double tax_rate = finiteSetting(tax_entry_, "Tax % must be a number (e.g., 16)");
    const double discount = finiteSetting(discount_entry_, "Discount must be a number (e.g., 100)");
    const std::string type = doc_type_var_->get().toStdString();
    if (type == "Receipt" && selected_link_id_ && selected_link_type_ == "INVOICE") {
        // The invoice turns "Paid" in the same commit as its receipt, never without it.
        return db_.create_receipt_for_invoice(customer_id, lines, tax_rate, discount,
                                              *selected_link_id_);
    }
    return db_.create_document(customer_id, lines, tax_rate, discount, type, "Unpaid",
                               selected_link_id_, selected_link_type_);
}

void InvoiceView::save_invoice() {
    // A text typed by hand that names no customer would store a document that no list shows.
    const std::optional<std::int64_t> customer_id = chosenCustomerId();
    if (!customer_id) {
        systemServices().showError("Error", "Please select a customer");
        return;
    }
    const std::optional<std::vector<LineRecord>> lines = lineRecords();
    if (!lines) {
        systemServices().showError("Error", "Please add at least one item");
        return;
    }
    if (doc_type_var_->get() == "Credit Note") {
        save_credit_note(*lines);
        return;
    }
    try {
        const std::string number = storeDocument(customer_id, *lines);
        systemServices().showInfo("Success", doc_type_var_->get().toStdString() + " " + number +
                                                 " saved successfully!");
        resetForm();
    } catch (const std::exception& e) {
        systemServices().showError("Error", e.what());
    }
}

void InvoiceView::resetForm() {
    // The type, the link box and the link selection stay for the next document.
    customer_combo_->set("");
    destroy_children(items_scroll_->body());
    items_.clear();
    tax_entry_->clear();
    discount_entry_->clear();
    calculate_totals();
    load_saved_invoices();
}

} // namespace corvanta
