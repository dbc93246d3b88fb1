// The document editor: the upper section of the Invoices page.

#include "views/InvoiceView.h"

#include "common/CalendarDate.h"
#include "common/Clock.h"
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

#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStringListModel>

#include <algorithm>

namespace corvanta {

namespace {

constexpr int frameRadius = 6;
const QString selectCustomer = "Select Customer";

struct Column {
    const char* title;
    int width;
};

// The item rows' cells, each with 2 px on either side, in rows set 5 px into the list: the
// headings stand at the same x, the last one as wide as its word.
constexpr Column itemColumns[] = {
    {"Product", 280}, {"Qty", 70}, {"Price", 90}, {"Total", 90}, {"Action", 30}};
constexpr int itemCellPad = 2;
constexpr int itemRowInset = 5;

// Editor totals: the currency symbol, two decimals, no thousands separator ("KES-10.00"); an
// exact half cent goes to the even digit, as in all money text.
QString editorMoney(const std::string& currency, double amount) {
    return qs(currency + formatTwoDecimals(amount));
}

// An entry the save cannot read shows its text in the danger colour, with the reason as
// its tooltip.
void markEntry(Entry* entry, const Palette& colors, bool wrong, const QString& reason = {}) {
    const QString& text = wrong ? colors["accent_red"] : colors["text-primary"];
    // Every key re-reads the whole form: repaint only the entries whose mark changes.
    if (entry->textColor() != QColor(text).name())
        entry->setColors(colors["input_bg"], text);
    entry->setToolTip(wrong ? reason : QString());
}

QString joinedText(const std::vector<std::string>& parts, const char* separator) {
    QStringList texts;
    for (const std::string& part : parts)
        texts << qs(part);
    return texts.join(separator);
}

// Two customers sharing a name and phone each get an entry of their own, told apart by id.
// Joined rather than formatted: the box of ten thousand customers is filled on every visit.
QStringList customerKeys(const std::vector<CustomerChoice>& customers) {
    QStringList keys;
    keys.reserve(qsizetype(customers.size()));
    QHash<QString, int> uses;
    uses.reserve(qsizetype(customers.size()));
    for (const CustomerChoice& c : customers) {
        keys << qs(c.name) + " (" + qs(c.phone) + ')';
        ++uses[keys.back()];
    }
    for (std::size_t i = 0; i < customers.size(); ++i) {
        QString& key = keys[qsizetype(i)];
        if (uses.value(key) > 1)
            key += " · #" + QString::number(customers[i].id);
    }
    return keys;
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
    doc_type_menu_ = new OptionMenu(row, documentTypes, doc_type_var_,
                                    [this](const QString& type) { on_doc_type_change(type); });
    doc_type_menu_->setFixedWidth(200);
    styleMenu(doc_type_menu_, colors["bg_tertiary"]);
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
    // Invoices only: the day the payment is due, the payment term after today to start with.
    due_label_ = new Label(row, "Due date:", arial_font(12, true), colors["text-primary"]);
    place(box, due_label_, Pad::xy(5, 0), Qt::AlignVCenter);
    due_date_entry_ = new Entry(row, "YYYY-MM-DD");
    due_date_entry_->setFixedWidth(110);
    due_date_entry_->setColors(colors["input_bg"], colors["text-primary"]);
    place(box, due_date_entry_, Pad::xy(5, 0), Qt::AlignVCenter);
    resetDueDate();
    return row;
}

QWidget* InvoiceView::createItemHeader(QWidget* parent) {
    auto* header = new Frame(parent, colors["header_bg"], frameRadius);
    clip_to_width(header);
    header->setFixedHeight(40);
    QHBoxLayout* box = hstack(header);
    box->addSpacing(itemRowInset);
    for (const Column& c : itemColumns) {
        auto* label = new Label(header, c.title, arial_font(12, true), colors["text-primary"]);
        label->setFixedWidth(std::max(c.width, label->sizeHint().width()));
        place(box, label, Pad::xy(itemCellPad, 0), Qt::AlignVCenter);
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
    pdf_button_ =
        new Button(row, "📄 Download PDF", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    pdf_button_->setToolTip("Download the newest document's PDF (Ctrl+P)");
    connect(pdf_button_, &QAbstractButton::clicked, this, [this] { download_pdf(); });
    place(box, pdf_button_, Pad::xy(5, 0));
    save_button_ =
        new Button(row, "💾 Save Document", colors["accent_green"], fixed_colors::BUTTON_TEXT);
    save_button_->setToolTip("Save the document (Ctrl+S)");
    connect(save_button_, &QAbstractButton::clicked, this, [this] { save_invoice(); });
    place(box, save_button_, Pad::xy(5, 0));
    return row;
}

void InvoiceView::createShortcuts() {
    // Window-wide while the page is on show, so that they work from the list and the
    // sidebar too; the page's own buttons do the work, as a click would.
    const auto bind = [this](std::initializer_list<QKeySequence> keys, Button* button) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(QList<QKeySequence>(keys));
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    };
    bind({QKeySequence::Save}, save_button_);
    bind({QKeySequence(Qt::CTRL | Qt::Key_P)}, pdf_button_);
    bind({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         add_item_button_);
}

void InvoiceView::orderEditorTabs() {
    std::vector<QWidget*> order{customer_combo_, add_item_button_};
    for (const ItemRow& row : items_)
        order.insert(order.end(), {row.combo, row.qty, row.price});
    order.insert(order.end(), {tax_entry_, discount_entry_, save_button_, pdf_button_});
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void InvoiceView::load_customers() {
    customer_map_.clear();
    const std::vector<CustomerChoice> customers = db_.customerChoices();
    customer_keys_ = customerKeys(customers);
    customer_map_.reserve(qsizetype(customers.size()));
    for (std::size_t i = 0; i < customers.size(); ++i)
        customer_map_.insert(customer_keys_[qsizetype(i)], customers[i].id);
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

void InvoiceView::resetDueDate() {
    const LocalDateTime now = clock().now();
    due_date_entry_->set(
        CalendarDate::of(now.year, now.month, now.day).plusDays(db_.paymentTermDays()).text());
}

void InvoiceView::on_doc_type_change(const QString& type) {
    doc_info_label_->setText("Creating: " + type);
    due_label_->setVisible(type == "Invoice");
    due_date_entry_->setVisible(type == "Invoice");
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
    connect(row.combo, &ComboBox::picked, this,
            [this, frame = row.frame](const QString& key) { onProductPicked(frame, key); });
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
    // Tab goes from a row's price to the next row; the remove button is for the mouse.
    remove->setFocusPolicy(Qt::ClickFocus);
    Frame* frame = row.frame;
    connect(remove, &QAbstractButton::clicked, this, [this, frame] { remove_item_row(frame); });
    place(box, remove, Pad::xy(2, 0), Qt::AlignVCenter);
    box->addStretch(1);

    for (Entry* entry : {row.qty, row.price})
        connect(entry, &QLineEdit::textEdited, this, [this, row] { update_row_total(row); });
    place(items_scroll_->bodyLayout(), row.frame, Pad::xy(5, 2));
    items_.push_back(row);
    orderEditorTabs();
    // Straight on to typing the product, from the keyboard or after a click; shown now
    // rather than at the layout's next turn, so that Tab finds the row at once.
    row.frame->show();
    row.combo->setFocus(Qt::OtherFocusReason);
    // Once the layout has given the row its place. Bound to the page: a row removed waits
    // for its deletion detached from the page, which may be gone by then.
    after(0, this, [this, frame = QPointer<Frame>(row.frame)] {
        if (frame)
            items_scroll_->scrollArea()->ensureWidgetVisible(frame);
    });
}

void InvoiceView::remove_item_row(Frame* row_frame) {
    std::erase_if(items_, [row_frame](const ItemRow& row) { return row.frame == row_frame; });
    // Deleted later: the row's own button is what asked for this.
    destroy_placed(row_frame);
    calculate_totals();
}

void InvoiceView::onProductPicked(Frame* row_frame, const QString& key) {
    const auto row = std::find_if(items_.begin(), items_.end(),
                                  [row_frame](const ItemRow& r) { return r.frame == row_frame; });
    const auto product = product_map_.constFind(key);
    if (row == items_.end() || product == product_map_.cend())
        return;
    const QString typed = row->price->text();
    if (typed.trimmed().isEmpty() || typed == row->picked_price) {
        row->picked_price = qs(shortestDecimal(product->price));
        row->price->setText(row->picked_price);
    }
    update_row_total(*row);
}

void InvoiceView::update_row_total(const ItemRow&) {
    // Every row is read again: a row's figures also move the totals and the other marks.
    calculate_totals();
}

void InvoiceView::calculate_totals() {
    showPreview(readForm());
}

DraftReading InvoiceView::readForm() const {
    std::vector<DraftRow> rows;
    for (const ItemRow& row : items_) {
        // A row picked from the products takes the product's unit; a typed one is a piece.
        const std::string text = row.combo->get();
        const auto product = product_map_.constFind(qs(text));
        const std::string unit =
            product != product_map_.constEnd() ? product->unit : std::string(defaultUnitCode);
        rows.push_back({text, row.qty->get(), row.price->get(), unit});
    }
    return readDraft(rows, tax_entry_->get(), discount_entry_->get());
}

void InvoiceView::showPreview(const DraftReading& draft) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemRow& row = items_[i];
        const RowReading& reading = draft.rows[i];
        const QString reason = joinedText(reading.problems, "; ");
        markEntry(row.qty, colors, reading.qtyWrong, reason);
        markEntry(row.price, colors, reading.priceWrong, reason);
        // A row the save leaves out shows no total; an untouched one its "$0.00".
        row.total_lbl->setText(reading.line    ? money(reading.line->total)
                               : reading.blank ? money(0)
                                               : QString());
    }
    markEntry(tax_entry_, colors, !draft.tax_rate, "Tax % must be a number (e.g., 16)");
    markEntry(discount_entry_, colors, !draft.discount, "Discount must be a number (e.g., 100)");
    // The store's own unrounded sums, rounded once here for display.
    subtotal_lbl_->setText("Subtotal: " + money(draft.totals.subtotal));
    total_lbl_->setText("Grand Total: " +
                        (draft.totalsRead ? money(draft.totals.total) : QString("—")));
}

bool InvoiceView::has_draft() const {
    const QString customer = customer_combo_->currentText();
    if (!customer.isEmpty() && customer != selectCustomer)
        return true;
    if (!tax_entry_->text().isEmpty() || !discount_entry_->text().isEmpty())
        return true;
    return std::any_of(items_.begin(), items_.end(), [](const ItemRow& row) {
        return !row.combo->currentText().isEmpty() || !row.qty->text().isEmpty() ||
               !row.price->text().isEmpty();
    });
}

bool InvoiceView::mayLeave() {
    return !has_draft() ||
           systemServices().askYesNo("Unsaved Document", "Discard the document you are making?");
}

std::string InvoiceView::storeDocument(std::optional<std::int64_t> customer_id,
                                       const std::vector<LineRecord>& lines, double tax_rate,
                                       double discount) {
    const std::string type = doc_type_var_->get().toStdString();
    if (type == "Receipt" && selected_link_id_ && selected_link_type_ == "INVOICE") {
        // The invoice turns "Paid" in the same commit as its receipt, never without it.
        return db_.create_receipt_for_invoice(customer_id, lines, tax_rate, discount,
                                              *selected_link_id_);
    }
    std::optional<std::string> due;
    if (type == "Invoice") {
        due = due_date_entry_->get();
        if (!CalendarDate::parse(*due))
            throw std::invalid_argument("Due date must be a date as YYYY-MM-DD (e.g., 2024-04-04)");
    }
    return db_.create_document(customer_id, lines, tax_rate, discount, type, "Unpaid",
                               selected_link_id_, selected_link_type_, due);
}

void InvoiceView::save_invoice() {
    // A text typed by hand that names no customer would store a document that no list shows.
    const std::optional<std::int64_t> customer_id = chosenCustomerId();
    if (!customer_id) {
        systemServices().showError("Error", "Please select a customer");
        return;
    }
    const DraftReading draft = readForm();
    showPreview(draft);
    // Rows the save cannot take are named; nothing is stored until they are fixed or gone.
    if (!draft.problems.empty()) {
        systemServices().showError("Error", "Fix or remove these rows before saving:\n" +
                                                joinedText(draft.problems, "\n").toStdString());
        return;
    }
    if (draft.lines.empty()) {
        systemServices().showError("Error", "Please add at least one item");
        return;
    }
    if (doc_type_var_->get() == "Credit Note") {
        save_credit_note(draft.lines);
        return;
    }
    if (!draft.tax_rate) {
        systemServices().showError("Error", "Tax % must be a number (e.g., 16)");
        return;
    }
    if (!draft.discount) {
        systemServices().showError("Error", "Discount must be a number (e.g., 100)");
        return;
    }
    try {
        const std::string number =
            storeDocument(customer_id, draft.lines, *draft.tax_rate, *draft.discount);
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
    resetDueDate();
    calculate_totals();
    load_saved_invoices();
}

} // namespace corvanta
