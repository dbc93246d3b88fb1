#pragma once

// The Invoices page, where every document is made and managed. One scrolling page in two
// sections: the document editor on top (type, customer, link to an earlier document, item
// rows, tax, discount, running totals, save) and the saved documents list below it (the
// newest documents with buttons to change their status, export them as PDF and delete them,
// and a debug listing of everything stored). Built afresh on every visit.
//
//     auto* page = new InvoiceView(content_area); // prints its store's connection line

#include "database/CsvExport.h"
#include "database/DatabaseManager.h"
#include "kit/Page.h"
#include "views/DraftReading.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QStringListModel;
class QHBoxLayout;
class QVBoxLayout;

namespace corvanta {

class BackgroundSearch;
class Button;
class ColumnRow;
class ComboBox;
class Entry;
class Frame;
class Label;
class OptionMenu;
class ScrollableFrame;
class TextVariable;

class InvoiceView : public Page {
    Q_OBJECT
public:
    // The widgets of one item row.
    struct ItemRow {
        Frame* frame = nullptr;
        ComboBox* combo = nullptr;
        Entry* qty = nullptr;
        Entry* price = nullptr;
        Label* total_lbl = nullptr;
        // The price text the last product pick put into `price`; a pick replaces the entry
        // only while it is empty or still holds this text, never a figure the user typed.
        QString picked_price;
    };

    // Opens the page's store object (a failure there reaches the caller), then builds and
    // fills the page. A failure while building or filling prints "InvoiceView Error: ..."
    // and its trace, and leaves the page with what was built.
    explicit InvoiceView(QWidget* parent);
    ~InvoiceView() override;

    void create_widgets();

    // The editor (InvoiceViewEditor.cpp)
    void load_customers();
    void load_products();
    void on_doc_type_change(const QString& type);
    void load_linked_docs();
    void on_link_change();
    void add_item_row();
    void remove_item_row(Frame* row_frame);
    void update_row_total(const ItemRow& row);
    void calculate_totals();
    void save_invoice();
    // Whether the editor holds a document the user has begun: a customer, a row with
    // anything typed, a tax rate or a discount.
    bool has_draft() const;
    // Leaving the page or closing the window with a document begun asks "Discard the
    // document you are making?" (No keeps the page and the document).
    bool mayLeave() override;

    // The saved documents list (InvoiceViewList.cpp)
    void load_saved_invoices();
    // The status dialog; a status that records or removes payments asks first.
    void change_status(std::int64_t document_id);
    // The payment dialog for an invoice with a balance; the list shows the new balance.
    void recordPayment(std::int64_t documentId);
    void download_specific_pdf(std::int64_t document_id);
    void download_pdf();
    // Asks for the buyer reference, payment terms and due date (and, without tax, the VAT
    // exemption reason), then for the file and its syntax, and writes the invoice as an
    // EN 16931 e-invoice; a missing field is named and nothing is written
    // (InvoiceViewEInvoice.cpp).
    void export_einvoice(std::int64_t document_id);
    void delete_invoice(std::int64_t document_id);
    void show_debug_invoices();
    void force_delete_invoice(std::int64_t document_id);

    // Searching, sorting and exporting the saved documents (InvoiceViewSearch.cpp). With
    // no text, no dates and no sort chosen the list shows the newest documents; otherwise
    // every document found, a page of rows read at a time as it scrolls, and their count.
    DocumentSearch documentSearch() const;
    // Sorts by the column, or the other way when it sorts already.
    void sortDocumentsBy(DocumentSort sort);
    // Typing in the search row counts and reads the first documents found on a thread of
    // their own; this waits until the answer to the last key is shown (tests and
    // benchmarks). False after `timeoutMs` without it.
    bool waitForSearch(int timeoutMs = 10000);
    void exportDocuments(CsvExportKind kind);
    // Credit notes (InvoiceViewCredit.cpp)
    // The editor set to a credit note for the invoice: its customer, the invoice in the link
    // box and the lines that remain to credit.
    void start_credit_note(std::int64_t invoice_id);
    void save_credit_note(const std::vector<LineRecord>& lines);

    // What tests, the benchmarks and the render tool look at.
    const std::vector<ItemRow>& items() const { return items_; }
    std::optional<std::int64_t> selected_link_id() const { return selected_link_id_; }
    const std::optional<std::string>& selected_link_type() const { return selected_link_type_; }
    TextVariable* doc_type_var() const { return doc_type_var_; }
    const QHash<QString, std::int64_t>& customer_map() const { return customer_map_; }
    const QStringList& customer_keys() const { return customer_keys_; }
    const QStringList& product_keys() const { return product_keys_; }
    const QStringList& link_options() const { return link_options_; }
    ScrollableFrame* main_scroll() const { return main_scroll_; }
    OptionMenu* doc_type_menu() const { return doc_type_menu_; }
    Label* doc_info_label() const { return doc_info_label_; }
    ComboBox* link_doc_combo() const { return link_doc_combo_; }
    ComboBox* customer_combo() const { return customer_combo_; }
    ScrollableFrame* items_scroll() const { return items_scroll_; }
    Label* subtotal_lbl() const { return subtotal_lbl_; }
    Entry* tax_entry() const { return tax_entry_; }
    Entry* discount_entry() const { return discount_entry_; }
    Label* total_lbl() const { return total_lbl_; }
    // An invoice's due date; hidden for the other types.
    Entry* due_date_entry() const { return due_date_entry_; }
    Frame* invoice_list_frame() const { return invoice_list_frame_; }
    Frame* list_body() const { return list_body_; }
    Button* add_item_button() const { return add_item_button_; }
    Button* save_button() const { return save_button_; }
    Button* pdf_button() const { return pdf_button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document types, in the order the editor's menu offers them; the list's filter
    // offers them after "All types".
    static inline const QStringList documentTypes = {"Invoice", "Receipt", "Quotation",
                                                     "Delivery Note", "Credit Note"};
    // The page's option menus on `fill`, all with the same text and arrow colours.
    void styleMenu(OptionMenu* menu, const QString& fill) const;

    // Editor rows
    QWidget* createHeaderRow(QWidget* parent);
    QWidget* createLinkRow(QWidget* parent);
    QWidget* createCustomerRow(QWidget* parent);
    QWidget* createItemHeader(QWidget* parent);
    QWidget* createItemsArea(QWidget* parent);
    QWidget* createTotalsCard(QWidget* parent);
    QWidget* createActionRow(QWidget* parent);
    std::optional<std::int64_t> chosenCustomerId() const;
    // The form read as the save reads it; the preview shows exactly this.
    DraftReading readForm() const;
    void showPreview(const DraftReading& draft);
    void onProductPicked(Frame* row_frame, const QString& key);
    std::string storeDocument(std::optional<std::int64_t> customer_id,
                              const std::vector<LineRecord>& lines, double tax_rate,
                              double discount);
    void resetForm();
    // Ctrl+S, Ctrl+P and Ctrl+Enter, wherever the focus is in the window.
    void createShortcuts();
    // Tab from the customer to "+ Add Item", through the rows (product, quantity, price)
    // to tax, discount, save and the PDF, as they stand on screen.
    void orderEditorTabs();

    // Asks for the postal address of the customer and stores it; false when cancelled
    // (InvoiceViewEInvoice.cpp).
    bool askCustomerAddress(const EInvoiceSource::Buyer& buyer);
    void resetDueDate();

    // List rows
    void createListSection(QWidget* parent, QVBoxLayout* column);
    QWidget* createListHeader(QWidget* parent);
    QWidget* createListRow(const DocumentBalance& document, QWidget* parent);
    QWidget* createListActions(QWidget* row, const DocumentBalance& document);
    bool confirmStatusChange(std::int64_t documentId, const std::string& status);
    QWidget* createDebugRow(const RawTable& table, std::size_t index, QWidget* parent);
    // The Factur-X XML an invoice's PDF carries, or why it carries none.
    struct FacturX {
        std::optional<std::string> xml;
        std::string why_not;
    };
    FacturX facturXFor(std::int64_t document_id, const std::string& document_type);
    // Replaces the list area's content with an empty body and gives its column.
    QVBoxLayout* clearList();
    // Shows the documents in the list body, keeping the rows of those shown unchanged.
    void showListedRows(const std::vector<DocumentBalance>& documents);
    // Tab through the rows' buttons in the order the rows stand, after the search row.
    void orderListTabs();
    QWidget* createSearchRow(QWidget* parent);
    QWidget* createFilterLine(QWidget* parent);
    void addExportButtons(QWidget* parent, QHBoxLayout* row);
    bool searching() const;
    void loadFoundDocuments(QVBoxLayout* column);
    // Asks the search's thread about what the search row holds now; an empty row shows the
    // newest documents at once.
    void searchAsTyped();
    void showFound(DocumentSearch search, std::int64_t count,
                   std::vector<ListedDocument> firstPage);
    // The count and the list of foundSearch_, whose first pages may be read already.
    void listFound(QVBoxLayout* column, std::int64_t count);
    const ListedDocument* foundDocument(int index);
    void markSortedTitle();

    // Credit notes
    QStringList creditLinkEntries(std::int64_t customer_id);
    void fillCreditLines(std::int64_t invoice_id);
    // With protection on, an issued document's Delete offers a credit note instead; true
    // when it did (or said why it cannot), false when the deletion goes ahead as ever.
    bool offerCreditInstead(std::int64_t document_id);

    DatabaseManager db_;

    std::vector<ItemRow> items_;
    std::optional<std::int64_t> selected_link_id_;
    std::optional<std::string> selected_link_type_;
    TextVariable* doc_type_var_ = nullptr;
    // "{name} ({phone})" to the customer's id; keys in the store's order in customer_keys_.
    QHash<QString, std::int64_t> customer_map_;
    QStringList customer_keys_;
    // "{name} - ${price}" to the product; keys in the store's order in product_keys_.
    QHash<QString, Product> product_map_;
    QStringList product_keys_;
    QStringList link_options_;

    ScrollableFrame* main_scroll_ = nullptr;
    OptionMenu* doc_type_menu_ = nullptr;
    Label* doc_info_label_ = nullptr;
    ComboBox* link_doc_combo_ = nullptr;
    ComboBox* customer_combo_ = nullptr;
    Frame* items_container_ = nullptr;
    ScrollableFrame* items_scroll_ = nullptr;
    Label* subtotal_lbl_ = nullptr;
    Entry* tax_entry_ = nullptr;
    Entry* discount_entry_ = nullptr;
    Label* total_lbl_ = nullptr;
    Button* add_item_button_ = nullptr;
    Button* pdf_button_ = nullptr;
    Button* save_button_ = nullptr;
    Label* due_label_ = nullptr;
    Entry* due_date_entry_ = nullptr;
    Frame* invoice_list_frame_ = nullptr;
    // What the list area shows now: the list or the debug listing.
    Frame* list_body_ = nullptr;
    // The list's column titles; every row takes its column widths.
    ColumnRow* list_header_ = nullptr;
    // The rows the list body shows now, in order, each with the document it shows: a refill
    // builds rows only for the documents that are new or changed.
    struct ListedRow {
        DocumentBalance document;
        QWidget* row = nullptr;
    };
    std::vector<ListedRow> listedRows_;
    // Every item row's product box lists these, built once per page.
    QStringListModel* product_model_;
    // The symbol of every money text on the page, read once when it is built.
    std::string currency_ = DEFAULT_CURRENCY_SYMBOL;
    QString money(double amount) const;

    Entry* searchBox_ = nullptr;
    Entry* dateFrom_ = nullptr;
    Entry* dateTo_ = nullptr;
    // "All types" and "All statuses" at first: no condition.
    TextVariable* typeFilter_ = nullptr;
    TextVariable* statusFilter_ = nullptr;
    Label* foundCount_ = nullptr;
    BackgroundSearch* finder_ = nullptr;
    std::optional<DocumentSort> sort_;
    SortDirection sortDirection_ = SortDirection::Descending;
    // The search the list shows or the search's thread is reading; none while the list shows
    // something else or its last read failed. A key that leaves it as it was asks nothing.
    std::optional<DocumentSearch> asked_;
    // The search the list shows and its rows read so far, by page.
    DocumentSearch foundSearch_;
    std::map<std::int64_t, std::vector<ListedDocument>> foundPages_;
};

} // namespace corvanta
