// CSV out and in on large stores: the export of 100,000 documents with 1,000,000 line items
// (rows and bytes per second), and the import of 10,000 customers with their tax PINs
// sealed, from reading the file to the commit.
#include "database/CsvExport.h"
#include "database/CsvImport.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using corvanta::CsvExportKind;
using corvanta::DatabaseManager;
using corvanta::testing::CaptureStdout;
using corvanta::testing::TempDir;

// Both statics are set up on the first call only, the directory first and then the store context
// inside it. A path taken through here therefore has its context in place before a store is opened
// on it.
const TempDir& folder() {
    static const TempDir dir;
    static const bool ready = [] {
        CaptureStdout quiet;
        corvanta::StoreContext::setUp(dir / "data");
        return true;
    }();
    (void)ready;
    return dir;
}

constexpr std::int64_t documentCount = 100'000;
constexpr std::int64_t itemsPerDocument = 10;

// Built on the first call and then shared by the export benchmarks. runExport calls this ahead of
// its timing loop, so the filling is not measured.
DatabaseManager& exportStore() {
    static std::unique_ptr<DatabaseManager> db;
    if (!db) {
        CaptureStdout quiet;
        db = std::make_unique<DatabaseManager>(folder() / "export.db");
        auto& cursor = db->cursor();
        // Row 7 is named Customer, "7": the comma and the quotes make the name a field that CSV
        // has to quote and escape.
        cursor.execute("INSERT INTO customers (name, phone, email, address) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 2000) SELECT 'Customer, \"' || i || '\"', '0700', "
                       "'c' || i || '@mail.example', 'Moi Avenue ' || i FROM n");
        // The amounts agree with each other: for i = 1000, i % 997 is 3, giving subtotal 4.5, tax
        // 0.72 (16%) and total 5.22. The customer is 1 + 1000 % 2000 = 1001, so ids stay within 1
        // to 2000, and the date lies 270 days before 2026-12-20.
        cursor.execute(
            "INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, "
            "status, subtotal, tax_rate, tax_amount, discount, total_amount) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "SELECT 'INV-202412-' || printf('%06d', i), 'Invoice', 1 + i % 2000, "
            "date('2026-12-20', '-' || (i % 730) || ' days'), 'Paid', i % 997 * 1.5, 16.0, "
            "i % 997 * 0.24, 0.0, i % 997 * 1.74 FROM n",
            {documentCount});
        // Each invoice is paired with k = 1 to 10; k = 3 gives "Item 3, size 3", quantity 3 and
        // total 37.5.
        cursor.execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                       "unit_price, total_price) SELECT i.id, 'Item ' || k.k || ', size ' || k.k, "
                       "k.k, 12.5, 12.5 * k.k FROM invoices i CROSS JOIN (WITH RECURSIVE "
                       "m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < ?) "
                       "SELECT k FROM m) k ORDER BY i.id, k.k",
                       {itemsPerDocument});
        db->conn().commit();
    }
    return *db;
}

// Written to a file, as the export writes it.
void runExport(benchmark::State& state, CsvExportKind kind, std::int64_t rows) {
    auto& db = exportStore();
    const auto file = folder() / "out.csv";
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        corvanta::writeCsvExportFile(db, kind, file);
        bytes = std::filesystem::file_size(file);
    }
    // The last file's size stands for each iteration's, which holds because the store does not
    // change between them.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.SetItemsProcessed(rows * state.iterations());
}

void BM_export_documents(benchmark::State& state) {
    runExport(state, CsvExportKind::Documents, documentCount);
}

void BM_export_line_items(benchmark::State& state) {
    runExport(state, CsvExportKind::LineItems, documentCount * itemsPerDocument);
}

constexpr int importCustomers = 10'000;

std::filesystem::path customersFile() {
    const auto file = folder() / "customers.csv";
    if (!std::filesystem::exists(file)) {
        std::ofstream out(file, std::ios::binary);
        // Binary mode keeps the line ends as written here. The three leading bytes are the UTF-8
        // byte order mark; the last escape ends at the N, as a header starting with A to F would
        // be read as part of it.
        out << "\xEF\xBB\xBFName;Phone;E-mail;Address;Tax PIN\r\n";
        // Names hold the separator and addresses a line break, both inside quotes, so one record
        // spans two lines. The PIN's number stays at seven digits: i = 5 gives P051000005Z.
        for (int i = 0; i < importCustomers; ++i)
            out << "\"Kamau; Sons " << i << "\";0700" << i << ";k" << i << "@mail.example;\"" << i
                << " Moi Avenue\nNairobi\";P05" << 1000000 + i << "Z\r\n";
    }
    return file;
}

// From the file to the commit, on a fresh store each time.
void BM_import_customers(benchmark::State& state) {
    const auto file = customersFile();
    int round = 0;
    for (auto _ : state) {
        // Creating the store is left out of the time. The round number gives each iteration a file
        // of its own, import-0.db, then import-1.db, so no customer of an earlier round is in it.
        state.PauseTiming();
        std::unique_ptr<DatabaseManager> db;
        {
            CaptureStdout quiet;
            db = std::make_unique<DatabaseManager>(folder() /
                                                   ("import-" + std::to_string(round++) + ".db"));
        }
        state.ResumeTiming();
        const auto preview = corvanta::previewCustomerImportFile(file);
        if (!preview.importable())
            state.SkipWithError("the file is not importable");
        db->importCustomers(preview.rows);
    }
    state.SetItemsProcessed(std::int64_t{importCustomers} * state.iterations());
}

BENCHMARK(BM_export_documents)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_export_line_items)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_import_customers)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
