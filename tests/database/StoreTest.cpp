#include "StoreFixture.h"

#include "database/SqliteConnection.h"
#include "database/StoreContext.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

namespace corvanta {
namespace {

using testing::CaptureStdout;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::readFile;
using ::testing::StartsWith;
using testing::StoreFixture;

// "name type notnull default pk" per column, from the engine's own view of the table.
std::vector<std::string> columnsOf(DatabaseManager& db, const std::string& table) {
    std::vector<std::string> columns;
    for (const auto& c : db.cursor().execute("PRAGMA table_info(" + table + ")").fetchall())
        columns.push_back(toText(c[1]) + " " + toText(c[2]) + " " + toText(c[3]) + " " +
                          (isNull(c[4]) ? "-" : toText(c[4])) + " " + toText(c[5]));
    return columns;
}

std::vector<std::string> columnNames(DatabaseManager& db, const std::string& table) {
    std::vector<std::string> names;
    for (const auto& c : db.cursor().execute("PRAGMA table_info(" + table + ")").fetchall())
        names.push_back(toText(c[1]));
    return names;
}

std::string tableSql(DatabaseManager& db, const std::string& table) {
    return toText(
        db.cursor()
            .execute("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table})
            .fetchone()
            ->at(0));
}

struct TableCase {
    const char* table;
    std::vector<std::string> columns;
};

const TableCase schema[] = {
    {"customers",
     {"id INTEGER 0 - 1", "name TEXT 1 - 0", "phone TEXT 0 - 0", "email TEXT 0 - 0",
      "address TEXT 0 - 0", "tax_pin TEXT 0 - 0", "created_at TIMESTAMP 0 CURRENT_TIMESTAMP 0",
      // the upgrade's postal address
      "street TEXT 0 - 0", "city TEXT 0 - 0", "post_code TEXT 0 - 0", "country TEXT 0 - 0"}},
    {"products",
     {"id INTEGER 0 - 1", "name TEXT 1 - 0", "description TEXT 0 - 0", "price REAL 1 - 0",
      "created_at TIMESTAMP 0 CURRENT_TIMESTAMP 0", "unit TEXT 0 'C62' 0"}},
    {"invoices",
     {"id INTEGER 0 - 1", "invoice_number TEXT 1 - 0", "document_type TEXT 0 'Invoice' 0",
      "customer_id INTEGER 0 - 0", "date_created TEXT 0 - 0", "status TEXT 0 'Unpaid' 0",
      "subtotal REAL 0 - 0", "tax_rate REAL 0 - 0", "tax_amount REAL 0 - 0", "discount REAL 0 - 0",
      "total_amount REAL 0 - 0", "linked_from_invoice_id INTEGER 0 - 0",
      "linked_from_type TEXT 0 - 0", "due_date TEXT 0 - 0"}},
    {"invoice_items",
     {"id INTEGER 0 - 1", "invoice_id INTEGER 0 - 0", "product_name TEXT 0 - 0",
      "quantity INTEGER 0 - 0", "unit_price REAL 0 - 0", "total_price REAL 0 - 0",
      "unit TEXT 0 'C62' 0"}},
    {"settings", {"key TEXT 0 - 1", "value TEXT 0 - 0"}},
    {"payments",
     {"id INTEGER 0 - 1", "invoice_id INTEGER 1 - 0", "amount_cents INTEGER 1 - 0",
      "date TEXT 1 - 0", "method TEXT 1 - 0", "reference TEXT 0 - 0", "receipt_id INTEGER 0 - 0",
      "created_at TIMESTAMP 0 CURRENT_TIMESTAMP 0"}},
};

class StoreTest : public StoreFixture {};

TEST_F(StoreTest, FreshFileGetsItsTablesInOrderAndPrintsOnlyTheConnectionLine) {
    CaptureStdout out;
    DatabaseManager db(dbPath());
    EXPECT_THAT(out.lines(), ElementsAre("✅ Database connected: " + dbPath().string()));

    std::vector<std::string> tables;
    for (const auto& r : db.cursor()
                             .execute("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name != 'sqlite_sequence' ORDER BY rowid")
                             .fetchall())
        tables.push_back(toText(r[0]));
    // the five tables of the business first, in order; the store's own bookkeeping after them
    ASSERT_GE(tables.size(), 5u);
    EXPECT_THAT(std::vector<std::string>(tables.begin(), tables.begin() + 5),
                ElementsAre("customers", "products", "invoices", "invoice_items", "settings"));
    EXPECT_THAT(tables, Contains("change_log"));
    for (const char* own : {"number_series", "figure_state", "figure_statuses", "figure_days",
                            "figure_customers", "figure_quotations"})
        EXPECT_THAT(tables, Contains(own));
    EXPECT_THAT(tables, Contains("payments"));
    EXPECT_THAT(tables, Contains("document_search"));
    for (const auto& t : schema)
        EXPECT_THAT(columnsOf(db, t.table), ElementsAreArray(t.columns)) << t.table;
}

TEST_F(StoreTest, IdsAreAutoincrementAndForeignKeysAreTableConstraintsLeftUnenforced) {
    for (const char* table : {"customers", "products", "invoices", "invoice_items"})
        EXPECT_THAT(tableSql(store(), table), HasSubstr("id INTEGER PRIMARY KEY AUTOINCREMENT"));

    const auto invoices = tableSql(store(), "invoices");
    const auto customerKey = invoices.find("FOREIGN KEY (customer_id) REFERENCES customers (id)");
    const auto linkKey =
        invoices.find("FOREIGN KEY (linked_from_invoice_id) REFERENCES invoices (id)");
    ASSERT_NE(customerKey, std::string::npos);
    ASSERT_NE(linkKey, std::string::npos);
    EXPECT_LT(invoices.find("linked_from_type TEXT"), customerKey);
    EXPECT_LT(customerKey, linkKey);
    EXPECT_THAT(tableSql(store(), "invoice_items"),
                HasSubstr("FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE"));

    EXPECT_EQ(toInt(query("PRAGMA foreign_keys")[0][0]), 0);
    // A document for a customer that does not exist is stored all the same.
    EXPECT_NO_THROW(store().create_document(999, {}, 0, 0));
}

TEST_F(StoreTest, OlderDatabaseGetsTheFiveColumnsAppendedWithTheirDefaults) {
    {
        SqliteConnection old(dbPath());
        old.executeScript("CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "invoice_number TEXT UNIQUE NOT NULL, customer_id INTEGER, "
                          "date_created TEXT, subtotal REAL, tax_rate REAL, tax_amount REAL, "
                          "discount REAL, total_amount REAL);"
                          "INSERT INTO invoices (invoice_number, customer_id, date_created, "
                          "total_amount) VALUES ('INV-202001-0001', 1, '2020-01-02', 10.0);");
    }
    CaptureStdout out;
    DatabaseManager db(dbPath());
    EXPECT_THAT(out.lines(),
                ElementsAre("✅ Database connected: " + dbPath().string(),
                            "✅ Added missing document_type column", "✅ Added missing status column",
                            "✅ Added document linking columns", "✅ Added due date column"));

    const RawTable raw = db.debug_get_all_invoices_raw();
    const auto& names = raw.columns;
    const auto& rows = raw.rows;
    ASSERT_EQ(names.size(), 14u);
    EXPECT_THAT(std::vector<std::string>(names.end() - 5, names.end()),
                ElementsAre("document_type", "status", "linked_from_invoice_id", "linked_from_type",
                            "due_date"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][raw.column("document_type")], Value{"Invoice"});
    EXPECT_EQ(rows[0][raw.column("status")], Value{"Unpaid"});
    EXPECT_TRUE(isNull(rows[0][raw.column("linked_from_invoice_id")]));
    EXPECT_TRUE(isNull(rows[0][raw.column("linked_from_type")]));
    EXPECT_TRUE(isNull(rows[0][raw.column("due_date")])) << "read as its date plus the term";
    EXPECT_EQ(raw.column("document_type"), 9u);
    EXPECT_THROW(raw.column("missing"), std::out_of_range);

    CaptureStdout again;
    auto reopened = open(dbPath());
    EXPECT_EQ(again.text(), "");
}

TEST_F(StoreTest, InvoicesLackingOnlyTheLinkTypeAreLeftAsTheyAre) {
    {
        SqliteConnection old(dbPath());
        old.executeScript("CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "invoice_number TEXT UNIQUE NOT NULL, document_type TEXT, "
                          "customer_id INTEGER, status TEXT, linked_from_invoice_id INTEGER)");
    }
    CaptureStdout out;
    DatabaseManager db(dbPath());
    EXPECT_THAT(out.lines(), ElementsAre("✅ Database connected: " + dbPath().string(),
                                         "✅ Added due date column"));
    EXPECT_THAT(columnNames(db, "invoices"),
                ElementsAre("id", "invoice_number", "document_type", "customer_id", "status",
                            "linked_from_invoice_id", "due_date"));
}

TEST_F(StoreTest, UpgradeStepThatTheEngineRefusesIsSkippedAndTheNextStillRuns) {
    {
        // A view named invoices cannot be altered: every step fails inside the engine.
        SqliteConnection old(dbPath());
        old.executeScript("CREATE VIEW invoices AS SELECT 1 AS id");
    }
    CaptureStdout out;
    EXPECT_NO_THROW(DatabaseManager db(dbPath()));
    EXPECT_THAT(out.lines(), ElementsAre("✅ Database connected: " + dbPath().string()));
}

TEST_F(StoreTest, FileThatIsNotADatabaseFailsAtTheFirstStatementAndStaysUnchanged) {
    const std::string content(4096, 'x');
    std::ofstream(dbPath(), std::ios::binary) << content;

    CaptureStdout out;
    try {
        DatabaseManager db(dbPath());
        FAIL() << "no failure";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), HasSubstr("not a database"));
    }
    EXPECT_THAT(out.lines(), ElementsAre("✅ Database connected: " + dbPath().string()));
    EXPECT_EQ(readFile(dbPath()), content);
}

TEST_F(StoreTest, ConnectionFailurePrintsFourLinesAndPropagates) {
    std::ofstream(dir / "plain-file") << "x";
    const auto file = dir / "plain-file" / "Corvanta.db"; // its folder cannot be made

    CaptureStdout out;
    EXPECT_ANY_THROW(DatabaseManager db(file));
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], StartsWith("❌ Database connection error: "));
    EXPECT_GT(lines[0].size(), std::string("❌ Database connection error: ").size());
    EXPECT_EQ(lines[1], "   Database path: " + file.string());
    EXPECT_EQ(lines[2], "   Current directory: " + std::filesystem::current_path().string());
    EXPECT_EQ(lines[3], "   App directory: " + APP_DIR().string());
}

TEST_F(StoreTest, MissingFolderIsCreatedBeforeConnecting) {
    const auto folder = dir / "removed" / "Corvanta";
    CaptureStdout out;
    DatabaseManager db(folder / "Corvanta.db");
    EXPECT_THAT(out.lines(),
                ElementsAre("✅ Created directory: " + folder.string(),
                            "✅ Database connected: " + (folder / "Corvanta.db").string()));
    EXPECT_TRUE(std::filesystem::exists(folder / "Corvanta.db"));
}

TEST_F(StoreTest, FileNamesResolveAgainstTheDataDirectory) {
    EXPECT_EQ(open(std::nullopt)->db_name(), DB_PATH());

    const auto relative = open("relative-name-test.db");
    EXPECT_EQ(relative->db_name(), APP_DIR() / "relative-name-test.db");
    EXPECT_TRUE(std::filesystem::exists(APP_DIR() / "relative-name-test.db"));
    relative->close();
    std::filesystem::remove(APP_DIR() / "relative-name-test.db");

    const auto absolute = dir / "elsewhere.db";
    EXPECT_EQ(open(absolute)->db_name(), absolute);
    EXPECT_TRUE(std::filesystem::exists(absolute));
}

TEST_F(StoreTest, CloseTwiceIsHarmlessAndEveryLaterOperationFails) {
    store().close();
    EXPECT_NO_THROW(store().close());
    EXPECT_THROW(store().get_all_customers(), DatabaseError);
    EXPECT_THROW(store().save_setting("k", "v"), DatabaseError);
    EXPECT_THROW(store().get_sales_summary(), DatabaseError);
    EXPECT_THROW(store().cursor(), DatabaseError);
}

TEST_F(StoreTest, ValuesKeepTheEngineTypeAffinity) {
    store().create_document(std::nullopt, {{"whole", 2.0, 3, 6}, {"half", 1.5, 2, 3}}, 0, 0);
    auto items = query("SELECT quantity, unit_price FROM invoice_items ORDER BY id");
    EXPECT_EQ(items[0][0], Value{std::int64_t{2}});
    EXPECT_EQ(items[1][0], Value{1.5});
    // An integer bound to a REAL column comes back as a real.
    query("INSERT INTO products (name, price) VALUES (?, ?)", {"p", std::int64_t{5}});
    store().conn().commit();
    EXPECT_EQ(query("SELECT price FROM products")[0][0], Value{5.0});
}

TEST_F(StoreTest, CustomersKeepTheirTaxPinOnlyAsAToken) {
    store().add_customer("Asha", "0711", "asha@example.com", "Mombasa", std::string{});
    store().add_customer("Baraka", "", "", "", std::nullopt);
    store().add_customer("Chebet", "", "", "", std::string{"P051234567X"});

    const auto rows = store().get_all_customers();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Asha");
    EXPECT_EQ(rows[0].phone, "0711");
    EXPECT_EQ(rows[0].email, "asha@example.com");
    EXPECT_EQ(rows[0].address, "Mombasa");
    ASSERT_TRUE(rows[0].tax_pin);
    EXPECT_EQ(rows[0].tax_pin->size(), 100u);
    EXPECT_EQ(store().decrypt_data(rows[0].tax_pin), std::string{});
    EXPECT_EQ(rows[1].tax_pin, std::nullopt);
    EXPECT_NE(rows[2].tax_pin, "P051234567X");
    EXPECT_EQ(store().decrypt_data(rows[2].tax_pin), "P051234567X");
    // The engine's UTC timestamp, as text.
    EXPECT_THAT(rows[0].created_at,
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// Rows written by an older version or another tool may hold NULL where the store never
// writes one; the records read them as the pages always showed them.
TEST_F(StoreTest, NullColumnsReadAsEmptyTextAndZero) {
    query("INSERT INTO customers (name) VALUES ('Bare')");
    query("INSERT INTO products (name, price) VALUES ('Plain', 2.5)");
    query("INSERT INTO invoices (invoice_number, customer_id) VALUES ('X-1', 1)");
    store().conn().commit();

    const Customer customer = store().get_all_customers().at(0);
    EXPECT_EQ(customer.phone, "");
    EXPECT_EQ(customer.email, "");
    EXPECT_EQ(customer.address, "");
    EXPECT_EQ(customer.tax_pin, std::nullopt);
    EXPECT_EQ(store().get_all_products().at(0).description, "");
    const ListedDocument listed = store().get_all_invoices().at(0);
    EXPECT_EQ(listed.date_created, "");
    EXPECT_EQ(listed.total_amount, 0.0);
    EXPECT_EQ(listed.status, "Unpaid");
}

TEST_F(StoreTest, IdsContinueAfterEveryRowWasDeleted) {
    for (const char* name : {"A", "B"})
        addCustomer(name);
    store().add_product("Pen", "blue", 1.5);
    for (const Customer& customer : store().get_all_customers())
        store().delete_customer(customer.id);
    store().delete_product(store().get_all_products()[0].id);
    store().delete_customer(12345); // no such row: nothing happens

    EXPECT_EQ(addCustomer("C"), 3);
    store().add_product("Ink", "", 2);
    EXPECT_EQ(store().get_all_products()[0].id, 2);
}

TEST_F(StoreTest, HasCustomersLooksAtCustomersOnly) {
    store().add_product("Pen", "blue", 1.5);
    store().save_setting("company_name", "Acme");
    EXPECT_FALSE(store().has_customers());
    const auto first = addCustomer("A");
    addCustomer("B");
    EXPECT_TRUE(store().has_customers());
    store().delete_customer(first);
    EXPECT_TRUE(store().has_customers());
    store().reset_database();
    EXPECT_FALSE(store().has_customers());
    store().close();
    EXPECT_THROW(store().has_customers(), DatabaseError);
}

TEST_F(StoreTest, DeletingACustomerLeavesTheirDocuments) {
    const auto customer = addCustomer("Gone");
    store().create_document(customer, {{"x", 1, 10, 10}}, 0, 0);
    store().delete_customer(customer);
    EXPECT_EQ(query("SELECT COUNT(*) FROM invoices")[0][0], Value{std::int64_t{1}});
    EXPECT_EQ(query("SELECT COUNT(*) FROM invoice_items")[0][0], Value{std::int64_t{1}});
}

TEST_F(StoreTest, SettingsTellAbsentFromEmptyAndReplaceValues) {
    EXPECT_EQ(store().get_setting("company_name"), std::nullopt);
    store().save_setting("company_name", "");
    EXPECT_EQ(store().get_setting("company_name"), "");
    store().save_setting("company_name", "My Business Inc");
    EXPECT_EQ(store().get_setting("company_name"), "My Business Inc");
    EXPECT_EQ(query("SELECT COUNT(*) FROM settings")[0][0], Value{std::int64_t{1}});
}

// One default for every money text, the one the Settings page shows in its entry.
TEST_F(StoreTest, CurrencySymbolFallsBackWhenMissingOrEmpty) {
    EXPECT_EQ(store().get_currency_symbol(), "KES");
    store().save_setting("currency", "");
    EXPECT_EQ(store().get_currency_symbol(), "KES");
    store().save_setting("currency", "€");
    EXPECT_EQ(store().get_currency_symbol(), "€");
}

TEST_F(StoreTest, ThemeAcceptsOnlyLightOrDarkExactly) {
    EXPECT_EQ(store().get_theme(), "Light");
    store().save_setting("app_theme", "");
    EXPECT_EQ(store().get_theme(), "Light");

    struct {
        const char* theme;
        bool accepted;
        const char* stored;
    } const cases[] = {{"Dark", true, "Dark"},   {"dark", false, "Dark"},
                       {"Light", true, "Light"}, {"LIGHT", false, "Light"},
                       {"", false, "Light"},     {"Dark ", false, "Light"}};
    for (const auto& c : cases) {
        EXPECT_EQ(store().set_theme(c.theme), c.accepted) << c.theme;
        EXPECT_EQ(store().get_theme(), c.stored) << c.theme;
    }
}

TEST_F(StoreTest, ResetDeletesAllBusinessRowsButKeepsSettings) {
    addCustomer("A");
    store().add_product("Pen", "", 1);
    store().create_document(1, {{"Pen", 1, 1, 1}}, 0, 0);
    store().save_setting("currency", "KES");

    store().reset_database();
    for (const char* table : {"invoice_items", "invoices", "customers", "products"})
        EXPECT_EQ(query(std::string("SELECT COUNT(*) FROM ") + table)[0][0], Value{std::int64_t{0}})
            << table;
    EXPECT_EQ(store().get_setting("currency"), "KES");
}

TEST_F(StoreTest, EveryWriteIsVisibleToOtherStoreObjectsAtOnce) {
    auto other = open(dbPath());
    store().add_customer("Shared", "", "", "", std::nullopt);
    store().save_setting("currency", "€");
    EXPECT_EQ(other->get_all_customers().size(), 1u);
    EXPECT_EQ(other->get_setting("currency"), "€");
    EXPECT_FALSE(store().conn().inTransaction());
}

// What callers of conn()/cursor() rely on: implicit transactions, rows, column names, counts.
class CursorTest : public StoreFixture {};

TEST_F(CursorTest, DataChangesOpenATransactionThatCommitEndsAndCloseDiscards) {
    auto& cursor = store().cursor();
    cursor.execute("INSERT INTO settings (key, value) VALUES (?, ?)", {"a", "1"});
    EXPECT_TRUE(store().conn().inTransaction());
    EXPECT_EQ(cursor.rowcount(), 1);
    EXPECT_EQ(open(dbPath())->get_setting("a"), std::nullopt);
    store().conn().commit();
    EXPECT_FALSE(store().conn().inTransaction());
    EXPECT_EQ(open(dbPath())->get_setting("a"), "1");

    cursor.execute("  -- comment first\n update settings SET value = ? WHERE key = ?", {"2", "a"});
    EXPECT_TRUE(store().conn().inTransaction());
    store().close();
    EXPECT_EQ(open(dbPath())->get_setting("a"), "1");
}

TEST_F(CursorTest, RowsColumnNamesAndRowidsOfTheLastStatement) {
    auto& cursor = store().cursor();
    cursor.execute("INSERT INTO products (name, price) VALUES (?, ?)", {"Pen", 1.25});
    EXPECT_EQ(cursor.lastrowid(), 1);
    EXPECT_TRUE(cursor.description().empty());

    cursor.execute("SELECT id, name AS label, price, NULL AS empty FROM products");
    EXPECT_THAT(cursor.description(), ElementsAre("id", "label", "price", "empty"));
    EXPECT_EQ(cursor.rowcount(), -1);
    auto row = cursor.fetchone();
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, (Row{std::int64_t{1}, "Pen", 1.25, Value{}}));
    EXPECT_EQ(cursor.fetchone(), std::nullopt);
    EXPECT_TRUE(cursor.fetchall().empty());
}

TEST_F(CursorTest, MisuseAndEngineFailuresCarryAMessage) {
    struct {
        const char* sql;
        std::vector<Value> params;
        const char* message;
    } const cases[] = {
        {"SELECT * FROM nope", {}, "no such table: nope"},
        {"SELECT ?", {}, "Incorrect number of bindings"},
        {"SELECT 1; SELECT 2", {}, "one statement at a time"},
        {"INSERT INTO products (name) VALUES (?)", {"x"}, "NOT NULL constraint failed"},
    };
    // The same through the walk that hands ids straight from the engine.
    const std::function<void(const char*, const std::vector<Value>&)> runs[] = {
        [&](const char* sql, const std::vector<Value>& params) {
            store().cursor().execute(sql, params);
        },
        [&](const char* sql, const std::vector<Value>& params) {
            store().cursor().eachInteger(sql, params, [](std::int64_t) {});
        },
    };
    for (const auto& run : runs)
        for (const auto& c : cases) {
            try {
                run(c.sql, c.params);
                ADD_FAILURE() << c.sql;
            } catch (const DatabaseError& e) {
                EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.sql;
            }
        }
    EXPECT_NO_THROW(store().cursor().execute("SELECT 1;  -- trailing"));
}

TEST_F(CursorTest, EachIntegerHandsTheFirstColumnOfEveryRowInOrder) {
    for (const char* name : {"Pen", "Ink", "Pad"})
        store().cursor().execute("INSERT INTO products (name, price) VALUES (?, 1)", {name});
    std::vector<std::int64_t> ids;
    store().cursor().eachInteger("SELECT id, name FROM products WHERE name <> ? ORDER BY name",
                                 {"Ink"}, [&](std::int64_t id) { ids.push_back(id); });
    EXPECT_THAT(ids, ElementsAre(3, 1));
}

TEST_F(CursorTest, AWriterWaitsForALockHeldByAnotherConnection) {
    store();
    SqliteConnection holder(dbPath());
    SqliteCursor(holder).execute("INSERT INTO settings (key, value) VALUES ('held', '1')");
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.commit();
    });
    EXPECT_NO_THROW(store().save_setting("waiting", "1"));
    release.join();
    EXPECT_EQ(store().get_setting("held"), "1");
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct NonFiniteCase {
    const char* name;
    std::function<void(DatabaseManager&)> write;
};

void PrintTo(const NonFiniteCase& c, std::ostream* os) {
    *os << c.name;
}

class NonFiniteAmountTest : public StoreFixture,
                            public ::testing::WithParamInterface<NonFiniteCase> {};

TEST_P(NonFiniteAmountTest, IsRefusedBeforeAnythingIsWritten) {
    try {
        GetParam().write(store());
        FAIL() << "stored";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Amounts must be finite numbers");
    }
    EXPECT_FALSE(store().conn().inTransaction());
    for (const char* table : {"products", "invoices", "invoice_items"})
        EXPECT_EQ(query(std::string("SELECT COUNT(*) FROM ") + table)[0][0], Value{std::int64_t{0}})
            << table;
}

// Two line items of the same total, the first with the given quantity and price.
NonFiniteCase document(const char* name, double qty, double price, double total, double taxRate,
                       double discount) {
    return {name, [=](DatabaseManager& db) {
                db.create_document(std::nullopt, {{"x", qty, price, total}, {"y", 1, 1, total}},
                                   taxRate, discount);
            }};
}

NonFiniteCase product(const char* name, double price) {
    return {name, [=](DatabaseManager& db) {
                db.add_product("Widget", "", price);
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, NonFiniteAmountTest,
    ::testing::Values(
        product("PriceInf", inf), product("PriceMinusInf", -inf), product("PriceNan", nan),
        document("QtyInf", inf, 1, 1, 0, 0), document("QtyNan", nan, 1, 1, 0, 0),
        document("UnitPriceMinusInf", 1, -inf, 1, 0, 0), document("UnitPriceNan", 1, nan, 1, 0, 0),
        document("LineTotalInf", 1, 1, inf, 0, 0), document("LineTotalNan", 1, 1, nan, 0, 0),
        document("TaxRateInf", 1, 1, 1, inf, 0), document("TaxRateNan", 1, 1, 1, nan, 0),
        document("DiscountInf", 1, 1, 1, 0, inf), document("DiscountMinusInf", 1, 1, 1, 0, -inf),
        document("DiscountNan", 1, 1, 1, 0, nan),
        // Finite parts whose totals no double holds.
        document("SubtotalOverflows", 1, 1, 1e308, 0, 0),
        document("TaxOverflows", 1, 1, 1e300, 1e12, 0),
        document("TotalOverflows", 1, 1, 0.8e308, 0, -0.8e308)),
    [](const auto& info) { return info.param.name; });

struct ValueCase {
    Value value;
    std::int64_t asInt;
    double asReal;
    const char* asText;
};

TEST(ValueTest, ConversionsFollowTheStoredType) {
    const ValueCase cases[] = {
        {Value{}, 0, 0.0, ""},
        {std::int64_t{42}, 42, 42.0, "42"},
        {-2.75, -2, -2.75, "-2.75"},
        {50.0, 50, 50.0, "50.0"},
        {std::string("12"), 0, 0.0, "12"},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0.0, "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toInt(c.value), c.asInt) << c.asText;
        if (!std::isnan(toReal(c.value))) {
            EXPECT_EQ(toReal(c.value), c.asReal) << c.asText;
        }
        EXPECT_EQ(toText(c.value), c.asText);
    }
}

} // namespace
} // namespace corvanta
