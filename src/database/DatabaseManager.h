#pragma once

#include "common/Clock.h"
#include "database/ChangeRecord.h"
#include "database/DocumentFigures.h"
#include "database/EInvoiceSource.h"
#include "database/PaymentRecords.h"
#include "database/PrintedDocument.h"
#include "database/Records.h"
#include "database/SearchCache.h"
#include "database/SearchRecords.h"
#include "database/SqliteConnection.h"
#include "database/TransferRecords.h"
#include "database/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

class StoreContext;

// The currency symbol where none is stored; the Settings page shows it in its entry.
inline constexpr const char* DEFAULT_CURRENCY_SYMBOL = "KES";
// "1" or missing: an invoice's PDF carries its e-invoice where it can be made; "0": never.
inline constexpr const char* ATTACH_EINVOICE_SETTING = "attach_einvoice_to_pdfs";

// One line item as the document editor hands it over.
struct LineRecord {
    std::string name;
    double qty = 0;
    double price = 0;
    double total = 0; // the store neither checks nor recomputes it
    std::string unit = defaultUnitCode;
};

// What the export of one document needs before it writes, and the status dialog shows:
// its number, its type and its status now.
struct DocumentHeading {
    std::string invoice_number;
    std::string document_type;
    std::string status;
};

struct SalesSummary {
    double total_revenue = 0;
    double today_sales = 0;
    std::int64_t pending_invoices = 0;
    std::int64_t total_invoices = 0;
};

struct MonthlySales {
    std::string month; // "Mar 2024"
    double sales = 0;  // rounded to cents
};

struct StatusTotal {
    std::int64_t count = 0;
    double total = 0; // rounded to cents
};

// Always "Paid", "Partial", "Unpaid", in this order.
using PaymentStatusBreakdown = std::vector<std::pair<std::string, StatusTotal>>;

struct TopCustomer {
    std::string name;
    double total = 0; // unrounded
    std::int64_t count = 0;
};

struct OutstandingSummary {
    std::int64_t count = 0;
    double total = 0;           // rounded to cents
    std::string oldest = "N/A"; // YYYY-MM-DD
    std::string newest = "N/A";
};

// One row of the reports page's list of documents awaiting payment.
struct OutstandingDocument {
    std::string invoice_number;
    std::string customer_name;
    double total_amount = 0;
    std::string date_created; // YYYY-MM-DD as stored
    std::string status;       // "Unpaid" or "Partial"
    double balance = 0;       // what it still owes: its total less its credit notes and payments
};

// The store: one connection to the database file and the queries and updates the pages use.
// Operations catch nothing: engine failures reach the caller as DatabaseError with the
// engine's message. Amounts that are not finite are refused with std::invalid_argument before
// anything is written. Every writing operation commits before it returns; the statements of
// one operation commit together or not at all.
class DatabaseManager {
public:
    // On the data directory that start-up set up (StoreContext::get()). No name: its
    // database file; a relative name lies in the data directory.
    explicit DatabaseManager(const std::optional<std::filesystem::path>& db_name = std::nullopt);
    // What the open does with the one-time builds a file of an earlier build needs (its
    // summaries, its document search table; seconds at a million documents): Inline runs
    // them before the constructor returns; Deferred leaves them to runOneTimeBuilds, for a
    // caller that runs them on a thread of its own, unless the file holds so few documents
    // that they take milliseconds.
    enum class OneTimeBuilds { Inline, Deferred };
    // The same on the given context, which must outlive the object.
    explicit DatabaseManager(const StoreContext& context,
                             const std::optional<std::filesystem::path>& db_name = std::nullopt,
                             OneTimeBuilds builds = OneTimeBuilds::Inline);
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // A second connection to the file of a store opened already, for reading on another
    // thread (DatabaseManagerReading.cpp): no upgrade runs, nothing is printed, and the
    // engine refuses every write through it. `stop`, when given, is asked every few
    // thousand steps of a statement, on the thread running it; once it returns true the
    // statement ends with DatabaseError ("interrupted"). Throws DatabaseError when the file
    // is missing or cannot be opened.
    static std::unique_ptr<DatabaseManager> openForReading(const StoreContext& context,
                                                           const std::filesystem::path& file,
                                                           std::function<bool()> stop = {});
    // The context this object works in; it outlives the object.
    const StoreContext& context() const { return context_; }

    void connect();
    void create_tables();
    void add_missing_columns();

    // Throws TemporaryKeyError for a non-empty text when the process runs on a temporary key
    // (StoreContext::temporaryKey()); an empty one then gives absent.
    std::optional<std::string> encrypt_data(const std::optional<std::string>& data) const;
    // Whether a tax PIN given now is stored: false while the process runs on a temporary key.
    bool can_seal_tax_pins() const;
    // Throws UnreadableField when the token does not verify with the process key.
    std::optional<std::string> decrypt_data(const std::optional<std::string>& data) const;

    // Customers, in id order
    void add_customer(const std::string& name, const std::string& phone, const std::string& email,
                      const std::string& address, const std::optional<std::string>& tax_pin,
                      const PostalAddress& postal = {});
    std::vector<Customer> get_all_customers();
    // Whether any customer is stored; reads at most one row, however many there are.
    bool has_customers();
    void delete_customer(std::int64_t customer_id);

    // Products, in id order
    void add_product(const std::string& name, const std::string& description, double price,
                     const std::string& unit = defaultUnitCode);
    std::vector<Product> get_all_products();
    void delete_product(std::int64_t product_id);

    // Documents
    std::string create_document(std::optional<std::int64_t> customer_id,
                                const std::vector<LineRecord>& items, double tax_rate,
                                double discount, const std::string& doc_type = "Invoice",
                                const std::string& status = "Unpaid",
                                std::optional<std::int64_t> linked_doc_id = std::nullopt,
                                const std::optional<std::string>& linked_doc_type = std::nullopt,
                                const std::optional<std::string>& due_date = std::nullopt);
    void set_document_link(std::int64_t doc_id, std::optional<std::int64_t> parent_doc_id,
                           const std::string& link_type);
    // A customer's quotations and unpaid invoices, newest date first and in the order they
    // were stored within a day; from the index on the customer.
    std::vector<DocumentCandidate> get_quotations_for_customer(std::int64_t customer_id,
                                                               int limit = 10);
    std::vector<DocumentCandidate> get_unpaid_invoices_for_customer(std::int64_t customer_id,
                                                                    int limit = 10);
    std::vector<LinkedDocument> get_linked_documents(std::int64_t document_id);
    std::vector<ListedDocument> get_all_invoices();
    std::vector<TypedDocument> get_documents_by_type(const std::string& doc_type, int limit = 20);
    void delete_invoice(std::int64_t invoice_id);
    void update_invoice_status(std::int64_t invoice_id, const std::string& new_status);
    std::vector<RecentDocument> get_recent_invoices(int limit = 5);
    // Every column of every document, newest first, in the table's own column order.
    RawTable debug_get_all_invoices_raw();
    std::vector<LineItem> debug_get_invoice_items(std::int64_t invoice_id);

    // The Invoices page (DatabaseManagerInvoices.cpp)
    // The newest documents with their customers' names, newest id first; documents whose
    // customer is gone are left out, as in get_all_invoices.
    std::vector<ListedDocument> get_latest_documents(int limit);
    std::optional<DocumentHeading> get_document_heading(std::int64_t document_id);
    // Every customer's id, name and phone, in the order they were added: all a customer
    // box needs, without the columns get_all_customers reads besides.
    std::vector<CustomerChoice> customerChoices();
    // A "Paid" receipt linked to the invoice, and a payment of the receipt's total recorded
    // against the invoice (which then follows its balance), in one commit: when either
    // cannot be stored (a receipt for more than the balance is refused with PaymentRefused),
    // the invoice keeps its status. A receipt for the amount of a payment recorded without
    // one becomes that payment's receipt.
    std::string create_receipt_for_invoice(std::optional<std::int64_t> customer_id,
                                           const std::vector<LineRecord>& items, double tax_rate,
                                           double discount, std::int64_t invoice_id);

    // Sales figures
    SalesSummary get_sales_summary();
    std::vector<MonthlySales> get_monthly_sales(int months = 6);
    PaymentStatusBreakdown get_payment_status_breakdown();
    std::vector<TopCustomer> get_top_customers(int limit = 5);
    OutstandingSummary get_outstanding_summary();

    // Printing: the branding settings, and those with one document, its customer and its
    // items read in one read transaction
    PrintingSettings get_printing_settings();
    DocumentPrintout get_printed_document(std::int64_t document_id);

    // Reports: the `limit` oldest "Unpaid" and "Partial" invoices, oldest first; invoices
    // whose customer is gone are left out.
    std::vector<OutstandingDocument> get_oldest_outstanding(int limit = 10);

    // Settings
    void save_setting(const std::string& key, const std::string& value);
    std::optional<std::string> get_setting(const std::string& key);
    // The `currency` setting, or DEFAULT_CURRENCY_SYMBOL when it is missing or empty: every
    // money text of the program, the PDF's too, uses this one symbol.
    std::string get_currency_symbol();
    std::string get_theme();
    bool set_theme(const std::string& theme);
    // Writes every (key, value) pair in one commit: on a failure none of the keys changes.
    void save_settings(const std::vector<std::pair<std::string, std::string>>& settings);
    // Deletes every customer, product, line item and document in one commit; settings stay.
    // On a failure nothing is deleted.
    void delete_business_data();

    void reset_database();
    void close();

    // The record of changes (ChangeRecord.h): every issued, changed or deleted document,
    // settings saved, restore and reset, written in the same commit as the change.
    void record_change(const std::string& action, const std::string& details);
    ChangeRecordCheck verify_change_record();

    // Editing a stored customer or product (DatabaseManagerEditing.cpp). One UPDATE each;
    // std::out_of_range when no record has the id (deleted meanwhile). A tax PIN of nullopt
    // keeps the stored token as it is, so that a token this key cannot open is not lost.
    std::optional<Customer> get_customer(std::int64_t customer_id);
    std::optional<Product> get_product(std::int64_t product_id);
    void update_customer(std::int64_t customer_id, const std::string& name,
                         const std::string& phone, const std::string& email,
                         const std::string& address, const std::optional<std::string>& tax_pin,
                         const PostalAddress& postal = {});
    // An empty unit is a piece ("C62").
    void update_product(std::int64_t product_id, const std::string& name,
                        const std::string& description, double price,
                        const std::string& unit = defaultUnitCode);
    // E-invoices (DatabaseManagerEInvoice.cpp)
    // One document with its customer, its items and the seller's details from the settings,
    // read in one read transaction; no document when none has that id.
    EInvoiceSource get_einvoice_source(std::int64_t document_id);
    // The postal address of a customer stored before addresses were kept, or corrected.
    void update_customer_postal_address(std::int64_t customer_id, const PostalAddress& postal);
    // The unit of a product; item rows already saved keep theirs. Empty means "C62".
    void update_product_unit(std::int64_t product_id, const std::string& unit);

    const std::filesystem::path& db_name() const { return db_name_; }
    // The data directory of the context this object works in.
    const std::filesystem::path& app_dir() const;
    // The folder the backup archive and the branding copies work on (see StoreContext).
    const std::filesystem::path& backup_dir() const;
    // The open connection and its one cursor, for callers that run statements of their
    // own (always with bound parameters). Throw DatabaseError once the object is closed.
    SqliteConnection& conn();
    SqliteCursor& cursor();

    // Payments, balances, due dates and statements (DatabaseManagerPayments.cpp).
    // An invoice's status follows its payments: none "Unpaid", some "Partial", all "Paid".
    // Records the payment and the status it gives the invoice in one commit. Throws
    // std::invalid_argument for an amount that is not finite, negative or less than a cent,
    // a date that is not YYYY-MM-DD or an unknown method, and PaymentRefused for a payment
    // larger than the balance or against a document that is no invoice.
    Payment recordPayment(std::int64_t invoiceId, const PaymentEntry& entry);
    // The invoice's payments by date.
    std::vector<Payment> invoicePayments(std::int64_t invoiceId);
    // Throws std::invalid_argument when no document has the id.
    InvoiceBalance invoiceBalance(std::int64_t invoiceId);
    // What update_invoice_status will do to an invoice's payments: "Paid" records the
    // balance as one payment dated today (method "Other"); "Unpaid" removes every payment;
    // "Partial" keeps payments that leave part of the total owed and otherwise removes
    // them, leaving the invoice "Partial" without a recorded amount, as files written
    // before payments hold it (it owes its whole total until a payment is recorded). Other
    // document types have no payments: nothing.
    StatusChange previewStatusChange(std::int64_t invoiceId, const std::string& newStatus);
    // The newest documents with what each invoice owes and how late it is, as
    // get_latest_documents lists them.
    std::vector<DocumentBalance> latestBalances(int limit);
    // One document as latestBalances lists it; none when it or its customer is gone.
    std::optional<DocumentBalance> documentBalance(std::int64_t document_id);
    // The days from an invoice's date to its due date (the "payment_term_days" setting):
    // 30 when unset or unreadable; 0 is "Due on receipt".
    int paymentTermDays();
    // Throws std::invalid_argument outside 0 to 3650 days.
    void setPaymentTermDays(int days);
    // Only invoices have due dates; throws std::invalid_argument for a date not YYYY-MM-DD.
    void setDueDate(std::int64_t invoiceId, const std::string& dueDate);
    // The owing invoices by how many days past their due date they are, today.
    AgingSummary agingSummary();
    // The owing invoices of one band, oldest first.
    std::vector<DocumentBalance> agedInvoices(AgingBand band);
    // The customer's invoices and payments dated from `from` to `to` (YYYY-MM-DD, both
    // included) with the running balance, what was owed before and after, and how much of
    // that is overdue at the period's end. Throws std::invalid_argument for an unknown
    // customer or dates that are not a period.
    CustomerStatement customerStatement(std::int64_t customerId, const std::string& from,
                                        const std::string& to);
    // One-time builds (DatabaseManager.cpp). Whether the file still needs one: reads a row
    // or two, whatever the number of documents.
    bool oneTimeBuildDue();
    // How far a build has come: documents done of the total; what it throws ends the build.
    using BuildProgress = std::function<void(std::int64_t done, std::int64_t total)>;
    // Runs the builds that are due in one commit: a build cut short (a failure, what
    // `progress` throws, the process killed) leaves the file as it was, due again.
    void runOneTimeBuilds(const BuildProgress& progress);
    // Figures kept in summary rows (DatabaseManagerSummaries.cpp): the sales figures above
    // read them, and every operation that moves a figure keeps them in its own commit.
    // check_figures recomputes the summaries from the documents and compares them with the
    // kept ones, and the outstanding dates with those the index gives: one line per
    // difference, none when every figure agrees.
    std::vector<std::string> check_figures();
    // Builds the summaries afresh from the documents, in one commit; for documents written
    // by other means than this store (an import, a benchmark's bulk fill).
    void rebuild_figures();
    // Quotations no invoice was made from yet: their number and their total value.
    OpenQuotations get_open_quotations();
    // E-invoice data in document PDFs: whether an invoice's PDF carries its Factur-X XML
    // ("Attach e-invoice data to PDFs"); on unless turned off.
    bool attaches_einvoice_to_pdfs();
    void set_attaches_einvoice_to_pdfs(bool attach);

    // Search and sorting for the lists (DatabaseManagerSearch.cpp): the count of what a
    // search finds and one page of it, in the search's order, so that a list can scroll
    // through a result of any size.
    std::int64_t countCustomers(const CustomerSearch& search);
    std::vector<Customer> searchCustomers(const CustomerSearch& search, RowRange range);
    std::int64_t countProducts(const ProductSearch& search);
    std::vector<Product> searchProducts(const ProductSearch& search, RowRange range);
    std::int64_t countDocuments(const DocumentSearch& search);
    std::vector<ListedDocument> searchDocuments(const DocumentSearch& search, RowRange range);

    // CSV in and out (DatabaseManagerTransfer.cpp). The exports read up to `limit` rows
    // after the given id, in id order; documents and items of a customer or document that
    // is gone come with an empty name or number. The imports write every row in one commit
    // or none at all; tax PINs are sealed as add_customer seals them.
    enum class TransferTable { Customers, Products, Documents, LineItems };
    std::int64_t countRows(TransferTable table);
    std::vector<Customer> customersAfter(std::int64_t after_id, int limit);
    std::vector<Product> productsAfter(std::int64_t after_id, int limit);
    std::vector<ExportedDocument> exportedDocumentsAfter(std::int64_t after_id, int limit);
    std::vector<ExportedLineItem> exportedItemsAfter(std::int64_t after_id, int limit);
    void importCustomers(const std::vector<NewCustomer>& customers);
    void importProducts(const std::vector<NewProduct>& products);
    // Credit notes and protected issued invoices (DatabaseManagerCredits.cpp). A credit
    // note is a "Credit Note" linked to its invoice; an invoice's balance is its total less
    // its credit notes, and one credited in full is "Credited".
    // The sum of the credit notes issued against the invoice; 0 when there are none.
    double credited_total(std::int64_t invoice_id);
    double invoice_balance(std::int64_t invoice_id);
    // The invoice's lines with the quantities no credit note has taken yet (lines taken in
    // full left out); empty when the id is no invoice.
    std::vector<CreditableLine> get_creditable_lines(std::int64_t invoice_id);
    // The customer's invoices with something left to credit, newest first.
    std::vector<CreditableInvoice> get_creditable_invoices_for_customer(std::int64_t customer_id,
                                                                        int limit = 10);
    // Stores a credit note of the given lines against the invoice, with the invoice's tax
    // rate and its discount in proportion, and the reason; the invoice becomes "Credited"
    // when nothing of it remains. Throws std::invalid_argument, storing nothing, when the id
    // is no invoice, the reason is empty, a line is not one of the invoice's or asks for more
    // than remains of it, or the credit exceeds the invoice's balance.
    std::string create_credit_note(std::int64_t invoice_id, const std::vector<LineRecord>& items,
                                   const std::string& reason);
    // "Protect issued invoices": while on, the engine refuses to delete an issued invoice,
    // receipt or credit note or to change its number, type, customer, amounts or lines. Off
    // unless turned on; start-up turns it on for a database it creates.
    bool protects_issued_invoices();
    void set_protects_issued_invoices(bool on);
    // The types the protection covers.
    static bool isIssuedType(const std::string& doc_type);
    // The invoice a credit note for this document would credit: an invoice itself, or the
    // invoice a receipt paid; none for other documents.
    std::optional<std::int64_t> invoice_to_credit(std::int64_t document_id);
    std::optional<std::int64_t> get_document_customer_id(std::int64_t document_id);

private:
    // The upgrade at open: every schema step, then the stamp that lets the next open skip
    // them (schemaIsCurrent).
    void upgradeSchema();
    bool fewDocuments();
    std::int64_t lastDocumentId();
    bool schemaIsCurrent();
    void markSchemaCurrent();
    std::int64_t currentSchemaStamp();

    struct ReadingOnly {};
    DatabaseManager(const StoreContext& context, std::filesystem::path file, ReadingOnly);

    // The indexes behind the sales figures and the reports page; a file that cannot take
    // them still opens, only slower to read.
    void create_indexes();
    // The record of changes; like the indexes, a file that cannot take it still opens.
    void createChangeRecord();
    // "{number} · {type} · {customer} · {total}" of a stored document, for the record.
    std::string documentDescription(std::int64_t document_id);
    // The indexes behind the lists' orders.
    void createSearchTables();
    // Whether the documents' search table is still to be made; fillSearchTables makes it
    // from the stored documents, with the triggers that keep it current, inside the
    // caller's transaction, reporting the last document id done.
    bool searchTableDue();
    void fillSearchTables(const std::function<void(std::int64_t lastId)>& progress);
    // The documents a search with text or conditions finds, kept in searchCache_.
    SearchHits foundDocuments(const DocumentSearch& search);
    // Forgets searchCache_ when the data changed since it was kept.
    void followData();
    // The documents never listed, as their customer is gone; each listed document's id in
    // one order, ascending.
    const SearchHits& orphans();
    const std::vector<std::int64_t>& documentOrder(DocumentSort sort);
    // The ids of a page of every listed document, beyond the rows near the start.
    std::vector<std::int64_t> deepPage(const DocumentSearch& search, RowRange range);
    bool invoicesHaveColumn(const std::string& column);
    // One upgrade step: when `probe` is missing, run the alterations, commit and print the
    // line. Engine failures end the step quietly.
    void addColumnsStep(const std::string& probe, const std::vector<std::string>& alterations,
                        const std::string& line);
    bool documentNumberExists(const std::string& number);

    // Summary rows of the figures (DatabaseManagerSummaries.cpp)
    // Upgrade step: the summary tables and the triggers that count changes made around the
    // store; the first build is a one-time build.
    void createSummaries();
    // Builds the summaries afresh when they are missing or out of date; before every read.
    void ensureFigures();
    bool figuresOutOfDate();
    // Reports the last document id done after each run.
    void buildFigures(const std::function<void(std::int64_t lastId)>& progress = {});
    // Every figure-moving operation, inside its write transaction: figuresBefore with each
    // document it may change, its statements, then keepFigures.
    FigureChange figuresBefore(const std::vector<std::int64_t>& documents);
    void keepFigures(const FigureChange& change);
    std::optional<DocumentFigures> documentFigures(std::int64_t document_id);
    // The document the given one was made from, if any.
    std::optional<std::int64_t> linkedParent(std::int64_t document_id);
    // Empties the summaries once every document is deleted.
    void clearFigures();
    // The earliest and latest date of the invoices awaiting payment, from the index.
    std::pair<std::optional<std::string>, std::optional<std::string>> outstandingDates();

    // Document numbers from a counter per series (DatabaseManagerNumbering.cpp)
    void createNumberSeries();
    // The upgrade step of the e-invoice fields: the customers' postal address and the unit
    // of products and item rows (DatabaseManagerEInvoice.cpp).
    void addEInvoiceColumns();
    bool tableHasColumn(const std::string& table, const std::string& column);
    std::string nextDocumentNumber(const std::string& doc_type, const LocalDateTime& now);
    // The credit notes' reasons and the protection's
    // triggers; a file that cannot take them still opens.
    void upgradeForCreditNotes();
    // The reset's deletions with the protection stepped past, inside the caller's
    // transaction; the protection is as before once they are done.
    void runPastProtection(const std::vector<std::string>& statements);
    // A credit note's invoice number, invoice date and reason; none for other documents.
    std::optional<Row> creditHeading(std::int64_t document_id);
    std::vector<Row> creditNotesOf(std::int64_t invoiceId);
    // What the document owes by the ledger's rule; none when no document has the id.
    std::optional<InvoiceBalance> findInvoiceBalance(std::int64_t invoiceId);
    // The invoice's total less its credit notes: what a further credit note may take.
    double uncreditedTotal(std::int64_t invoice_id);

    // Payments (DatabaseManagerPayments.cpp)
    struct PayableInvoice {
        std::string number;
        std::string status;
        std::int64_t payments_cents = 0;
        InvoiceBalance balance;
    };
    void upgradePayments();
    // The given due date, checked, or the creation day plus the payment term.
    std::string dueDateFor(const std::optional<std::string>& given, const LocalDateTime& created);
    // Throws PaymentRefused when the document is missing or no invoice.
    PayableInvoice payableInvoice(std::int64_t invoiceId);
    [[noreturn]] void refuseOverpayment(const PayableInvoice& invoice, std::int64_t cents);
    void insertPayment(std::int64_t invoiceId, std::int64_t cents, const std::string& date,
                       const std::string& method, const std::string& reference,
                       std::optional<std::int64_t> receiptId);
    // Sets the invoice's status from its payments.
    void settleStatus(std::int64_t invoiceId);
    // The status dialog's rule (previewStatusChange), inside the caller's transaction.
    void applyStatusChange(std::int64_t invoiceId, const std::string& newStatus);
    // The payment a newly stored receipt records against its invoice.
    void recordReceiptPayment(std::int64_t invoiceId, const std::string& receiptNumber);
    // The payments of a document about to be deleted: its own, and those it was the receipt of.
    void removeDocumentPayments(std::int64_t documentId);
    // The invoices that have a payment the receipt came with.
    std::vector<std::int64_t> invoicesPaidBy(std::int64_t receiptId);
    std::vector<DocumentBalance> owingInvoices();
    std::string owingIndex_; // the hint naming the owing invoices' index, once it exists

    const StoreContext& context_;
    std::filesystem::path db_name_;
    std::unique_ptr<SqliteConnection> conn_;
    std::unique_ptr<SqliteCursor> cursor_;
    // What the document searches found and the orders they list in, while the data stays as
    // it was (DatabaseManagerSearch.cpp).
    SearchCache searchCache_;
    // What a reading connection's statements ask whether to stop (openForReading).
    std::function<bool()> stop_;
};

} // namespace corvanta
