#include "database/DatabaseManager.h"

#include "common/PathText.h"
#include "common/Platform.h"
#include "database/StoreContext.h"
#include "database/TemporaryKeyError.h"
#include "database/Transaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <system_error>

namespace corvanta {

namespace {

// The level of the upgrade steps below: raise it with every step added, so that files the
// earlier steps brought up to date run the new one.
constexpr std::int64_t schemaLevel = 2;

// Files with fewer documents than this get their one-time builds at open, even when the
// caller would run them on a thread.
constexpr std::int64_t inlineBuildDocuments = 2000;

constexpr const char* createCustomers = R"(CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    address TEXT,
    tax_pin TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

constexpr const char* createProducts = R"(CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    price REAL NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

constexpr const char* createInvoices = R"(CREATE TABLE IF NOT EXISTS invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_number TEXT UNIQUE NOT NULL,
    document_type TEXT DEFAULT 'Invoice',
    customer_id INTEGER,
    date_created TEXT,
    status TEXT DEFAULT 'Unpaid',
    subtotal REAL,
    tax_rate REAL,
    tax_amount REAL,
    discount REAL,
    total_amount REAL,
    linked_from_invoice_id INTEGER,
    linked_from_type TEXT,
    due_date TEXT,
    FOREIGN KEY (customer_id) REFERENCES customers (id),
    FOREIGN KEY (linked_from_invoice_id) REFERENCES invoices (id)
))";

constexpr const char* createInvoiceItems = R"(CREATE TABLE IF NOT EXISTS invoice_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER,
    product_name TEXT,
    quantity INTEGER,
    unit_price REAL,
    total_price REAL,
    FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE
))";

constexpr const char* createSettings = R"(CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT
))";

std::filesystem::path resolveName(const StoreContext& context,
                                  const std::optional<std::filesystem::path>& name) {
    if (!name)
        return context.dbPath();
    // An absolute name replaces the folder; a relative one lands inside it.
    return context.appDir() / *name;
}

std::string currentDirectory() {
    std::error_code ec;
    return utf8Text(std::filesystem::current_path(ec));
}

} // namespace

DatabaseManager::DatabaseManager(const std::optional<std::filesystem::path>& db_name)
    : DatabaseManager(StoreContext::get(), db_name) {}

DatabaseManager::DatabaseManager(const StoreContext& context,
                                 const std::optional<std::filesystem::path>& db_name,
                                 OneTimeBuilds builds)
    : context_(context)
    , db_name_(resolveName(context, db_name)) {
    connect();
    if (!schemaIsCurrent())
        upgradeSchema();
    if (oneTimeBuildDue() && (builds == OneTimeBuilds::Inline || fewDocuments())) {
        try {
            runOneTimeBuilds({});
        } catch (const DatabaseError&) {
            // A file that cannot be written to still opens; its figures are built when read.
        }
    }
}

// Every step is idempotent (IF NOT EXISTS, columns added when missing), so a file of any
// earlier build comes out the same.
void DatabaseManager::upgradeSchema() {
    create_tables();
    add_missing_columns();
    create_indexes(); // after the upgrade: they cover columns older files lack
    createNumberSeries();
    createSummaries();
    createChangeRecord();
    createSearchTables();
    upgradeForCreditNotes();
    markSchemaCurrent();
}

// The header's user version holds the upgrade level with the schema cookie the upgrade left:
// two header reads tell an up-to-date file, so that an open costs no statement per step. Any
// schema change since (an earlier build's own upgrade, the sqlite3 shell, a restored copy)
// moves the cookie, and the steps run again.
std::int64_t DatabaseManager::currentSchemaStamp() {
    const std::int64_t cookie = toInt(cursor().execute("PRAGMA schema_version").fetchone()->at(0));
    return (schemaLevel << 24) | (cookie & 0xFFFFFF);
}

bool DatabaseManager::schemaIsCurrent() {
    try {
        const std::int64_t stamp = toInt(cursor().execute("PRAGMA user_version").fetchone()->at(0));
        if (stamp != currentSchemaStamp())
            return false;
        owingIndex_ = " INDEXED BY idx_invoices_owing"; // the upgrade made it
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

void DatabaseManager::markSchemaCurrent() {
    try {
        // Only a file every step could be written to: a read-only one is checked in full.
        if (owingIndex_.empty())
            return;
        cursor().execute("PRAGMA user_version = " + std::to_string(currentSchemaStamp()));
        if (conn().inTransaction())
            conn().commit();
    } catch (const DatabaseError&) {
        // Unstamped, the next open checks every step again.
    }
}

bool DatabaseManager::oneTimeBuildDue() {
    try {
        return searchTableDue() || figuresOutOfDate();
    } catch (const DatabaseError&) {
        return false; // a file without the tables to build (read-only, say) has nothing to do
    }
}

// A build of so few documents takes a few milliseconds: not worth a thread. The highest id
// bounds their number from above and is read from the end of the table's b-tree.
bool DatabaseManager::fewDocuments() {
    return lastDocumentId() < inlineBuildDocuments;
}

std::int64_t DatabaseManager::lastDocumentId() {
    return toInt(cursor().execute("SELECT COALESCE(MAX(id), 0) FROM invoices").fetchone()->at(0));
}

void DatabaseManager::runOneTimeBuilds(const BuildProgress& progress) {
    const auto report = [&](std::int64_t done, std::int64_t total) {
        if (progress)
            progress(done, total);
    };
    // One commit for both: a build cut short leaves the file as it was, due again.
    Transaction tx(conn(), Transaction::Lock::Immediate);
    const bool search = searchTableDue();
    const bool figures = figuresOutOfDate();
    const std::int64_t last = lastDocumentId();
    const std::int64_t total = ((search ? 1 : 0) + (figures ? 1 : 0)) * last;
    std::int64_t base = 0;
    report(0, total);
    if (search) {
        fillSearchTables([&](std::int64_t done) { report(base + done, total); });
        base += last;
    }
    if (figures)
        buildFigures([&](std::int64_t done) { report(base + std::min(done, last), total); });
    tx.commit();
    report(total, total);
}

DatabaseManager::~DatabaseManager() {
    close();
}

void DatabaseManager::connect() {
    try {
        const auto folder = db_name_.parent_path();
        if (!folder.empty() && !std::filesystem::exists(folder)) {
            platform::createPrivateDirectories(folder);
            std::cout << "✅ Created directory: " << utf8Text(folder) << '\n';
        }
        // SQLite would create a missing file readable by everyone; an empty one is a new database
        platform::createEmptyPrivateFile(db_name_);
        auto connection = std::make_unique<SqliteConnection>(db_name_);
        cursor_ = std::make_unique<SqliteCursor>(*connection);
        conn_ = std::move(connection);
        std::cout << "✅ Database connected: " << utf8Text(db_name_) << '\n';
    } catch (const std::exception& e) {
        std::cout << "❌ Database connection error: " << e.what() << '\n'
                  << "   Database path: " << utf8Text(db_name_) << '\n'
                  << "   Current directory: " << currentDirectory() << '\n'
                  << "   App directory: " << utf8Text(app_dir()) << '\n';
        throw;
    }
}

void DatabaseManager::create_tables() {
    for (const char* sql :
         {createCustomers, createProducts, createInvoices, createInvoiceItems, createSettings})
        cursor().execute(sql);
    conn().commit();
}

bool DatabaseManager::invoicesHaveColumn(const std::string& column) {
    for (const auto& row : cursor().execute("PRAGMA table_info(invoices)").fetchall())
        if (toText(row.at(1)) == column)
            return true;
    return false;
}

void DatabaseManager::addColumnsStep(const std::string& probe,
                                     const std::vector<std::string>& alterations,
                                     const std::string& line) {
    try {
        if (invoicesHaveColumn(probe))
            return;
        for (const auto& sql : alterations)
            cursor().execute(sql);
        conn().commit();
        std::cout << line << '\n';
    } catch (const DatabaseError&) {
        // An older file the engine cannot alter still opens; the step is simply skipped.
    }
}

void DatabaseManager::add_missing_columns() {
    addColumnsStep("document_type",
                   {"ALTER TABLE invoices ADD COLUMN document_type TEXT DEFAULT 'Invoice'"},
                   "✅ Added missing document_type column");
    addColumnsStep("status", {"ALTER TABLE invoices ADD COLUMN status TEXT DEFAULT 'Unpaid'"},
                   "✅ Added missing status column");
    addColumnsStep("linked_from_invoice_id",
                   {"ALTER TABLE invoices ADD COLUMN linked_from_invoice_id INTEGER",
                    "ALTER TABLE invoices ADD COLUMN linked_from_type TEXT"},
                   "✅ Added document linking columns");
    addEInvoiceColumns();
    upgradePayments();
}

std::optional<std::string>
DatabaseManager::encrypt_data(const std::optional<std::string>& data) const {
    if (!data)
        return std::nullopt;
    if (context_.temporaryKey()) {
        // a token that dies with the process: an empty PIN is stored as none, others refused
        if (data->empty())
            return std::nullopt;
        throw TemporaryKeyError(context_.keyWarning());
    }
    return context_.cipher().encrypt(*data);
}

bool DatabaseManager::can_seal_tax_pins() const {
    return !context_.temporaryKey();
}

std::optional<std::string>
DatabaseManager::decrypt_data(const std::optional<std::string>& data) const {
    if (!data)
        return std::nullopt;
    try {
        return context_.cipher().decrypt(*data);
    } catch (const InvalidToken&) {
        throw UnreadableField();
    }
}

void DatabaseManager::add_customer(const std::string& name, const std::string& phone,
                                   const std::string& email, const std::string& address,
                                   const std::optional<std::string>& tax_pin,
                                   const PostalAddress& postal) {
    const Value token = nullable(encrypt_data(tax_pin));
    Transaction tx(conn());
    cursor().execute("INSERT INTO customers (name, phone, email, address, tax_pin, street, city, "
                     "post_code, country) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {name, phone, email, address, token, postal.street, postal.city,
                      postal.post_code, postal.country});
    tx.commit();
}

std::vector<Customer> DatabaseManager::get_all_customers() {
    return toRecords<Customer>(
        cursor()
            .execute(std::string("SELECT ") + CUSTOMER_COLUMNS + " FROM customers ORDER BY id")
            .fetchall(),
        customerFrom);
}

bool DatabaseManager::has_customers() {
    return cursor().execute("SELECT 1 FROM customers LIMIT 1").fetchone().has_value();
}

void DatabaseManager::delete_customer(std::int64_t customer_id) {
    Transaction tx(conn());
    cursor().execute("DELETE FROM customers WHERE id = ?", {customer_id});
    tx.commit();
}

void DatabaseManager::add_product(const std::string& name, const std::string& description,
                                  double price, const std::string& unit) {
    requireFiniteAmounts({price});
    Transaction tx(conn());
    cursor().execute("INSERT INTO products (name, description, price, unit) VALUES (?, ?, ?, ?)",
                     {name, description, price, unit.empty() ? defaultUnitCode : unit});
    tx.commit();
}

std::vector<Product> DatabaseManager::get_all_products() {
    return toRecords<Product>(
        cursor()
            .execute(std::string("SELECT ") + PRODUCT_COLUMNS + " FROM products ORDER BY id")
            .fetchall(),
        productFrom);
}

void DatabaseManager::delete_product(std::int64_t product_id) {
    Transaction tx(conn());
    cursor().execute("DELETE FROM products WHERE id = ?", {product_id});
    tx.commit();
}

void DatabaseManager::save_setting(const std::string& key, const std::string& value) {
    Transaction tx(conn());
    cursor().execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {key, value});
    record_change("Settings saved", key);
    tx.commit();
}

std::optional<std::string> DatabaseManager::get_setting(const std::string& key) {
    auto row = cursor().execute("SELECT value FROM settings WHERE key = ?", {key}).fetchone();
    if (!row || isNull(row->at(0)))
        return std::nullopt;
    return toText(row->at(0));
}

std::string DatabaseManager::get_currency_symbol() {
    auto currency = get_setting("currency");
    return currency && !currency->empty() ? *currency : DEFAULT_CURRENCY_SYMBOL;
}

std::string DatabaseManager::get_theme() {
    auto theme = get_setting("app_theme");
    return theme && !theme->empty() ? *theme : "Light";
}

bool DatabaseManager::set_theme(const std::string& theme) {
    if (theme != "Light" && theme != "Dark")
        return false;
    save_setting("app_theme", theme);
    return true;
}

void DatabaseManager::reset_database() {
    Transaction tx(conn());
    runPastProtection({"DELETE FROM payments", "DELETE FROM invoice_items", "DELETE FROM invoices",
                       "DELETE FROM customers", "DELETE FROM products"});
    clearFigures();
    record_change("Data reset", "customers, products and documents deleted");
    tx.commit();
}

void DatabaseManager::close() {
    cursor_.reset();
    conn_.reset();
}

const std::filesystem::path& DatabaseManager::app_dir() const {
    return context_.appDir();
}

const std::filesystem::path& DatabaseManager::backup_dir() const {
    return context_.backupDir();
}

SqliteConnection& DatabaseManager::conn() {
    if (!conn_)
        throw DatabaseError("Cannot operate on a closed database.", SQLITE_MISUSE);
    return *conn_;
}

SqliteCursor& DatabaseManager::cursor() {
    if (!cursor_)
        throw DatabaseError("Cannot operate on a closed database.", SQLITE_MISUSE);
    return *cursor_;
}

} // namespace corvanta
