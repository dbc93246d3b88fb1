// What keeping issued documents trustworthy costs a save at 100,000 documents: the number
// from the series counter, the hash-chained row of the record of changes, the protection's
// triggers (on) and the figures kept, against the statements a save ran before them (a
// count for the number, the document, its lines, one commit) on a copy of the same store.
#include "MixedDocuments.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "database/Transaction.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using corvanta::DatabaseManager;
using corvanta::LineRecord;
using corvanta::Transaction;
using corvanta::Value;
using corvanta::testing::CaptureStdout;
using corvanta::testing::TempDir;

const TempDir& folder() {
    static const TempDir dir;
    return dir;
}

DatabaseManager& storeOf(std::int64_t documents, bool protect) {
    static const bool contextReady = [] {
        CaptureStdout quiet;
        corvanta::StoreContext::setUp(folder() / "data");
        return true;
    }();
    (void)contextReady;
    static std::map<std::pair<std::int64_t, bool>, std::unique_ptr<DatabaseManager>> stores;
    auto& db = stores[{documents, protect}];
    if (!db) {
        CaptureStdout quiet;
        db = std::make_unique<DatabaseManager>(
            folder() / ("store-" + std::to_string(documents) + (protect ? "-p" : "") + ".db"));
        corvanta::bench::addMixedDocuments(*db, documents, 200, "BENCH-", 730);
        db->conn().commit();
        db->rebuild_figures();
        db->set_protects_issued_invoices(protect);
    }
    return *db;
}

const std::vector<LineRecord> items = {
    {"Item 1", 1, 10, 10}, {"Item 2", 2, 10, 20}, {"Item 3", 3, 10, 30}};

// The save as the store makes it, with "Protect issued invoices" on (1) or off (0).
void BM_save_with_record_and_counter(benchmark::State& state) {
    auto& db = storeOf(state.range(0), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.create_document(1, items, 16, 0, "Invoice", "Unpaid"));
}

// The statements of a save before the counter and the record: the type's documents counted
// for the number (1; 0: no numbering at all, the least a save can cost), the number checked,
// the document and its lines inserted, one commit.
void BM_save_without(benchmark::State& state) {
    auto& db = storeOf(state.range(0), false);
    const bool counted = state.range(1) != 0;
    static std::int64_t n = 0; // across the runs the library makes of this function
    for (auto _ : state) {
        Transaction tx(db.conn(), Transaction::Lock::Immediate);
        auto& cursor = db.cursor();
        std::int64_t count = 0;
        if (counted)
            count = corvanta::toInt(
                cursor
                    .execute("SELECT COUNT(*) FROM invoices WHERE document_type = ?",
                             {std::string("Invoice")})
                    .fetchone()
                    ->at(0));
        char number[64];
        std::snprintf(number, sizeof number, "OLD-202403-%lld",
                      static_cast<long long>(count + ++n));
        benchmark::DoNotOptimize(
            cursor.execute("SELECT 1 FROM invoices WHERE invoice_number = ?", {std::string(number)})
                .fetchone());
        cursor.execute("INSERT INTO invoices (invoice_number, document_type, customer_id, "
                       "date_created, status, subtotal, tax_rate, tax_amount, discount, "
                       "total_amount, linked_from_invoice_id, linked_from_type) "
                       "VALUES (?, 'Invoice', 1, '2024-03-05', 'Unpaid', 60, 16, 9.6, 0, 69.6, "
                       "NULL, NULL)",
                       {std::string(number)});
        const std::int64_t id = cursor.lastrowid();
        for (const auto& item : items)
            cursor.execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                           "unit_price, total_price) VALUES (?, ?, ?, ?, ?)",
                           {id, item.name, item.qty, item.price, item.total});
        tx.commit();
    }
}

BENCHMARK(BM_save_without)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save_with_record_and_counter)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
