// The dashboard and the reports page run these queries every time they open, so their
// speed on large stores bounds how fast those pages can appear.
#include "BenchSupport.h"

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

using corvanta::DatabaseManager;
using corvanta::testing::CaptureStdout;
using corvanta::testing::TempDir;

constexpr int customerCount = 200;

const TempDir& folder() {
    static const TempDir dir;
    return dir;
}

// Documents of all four types and three statuses, spread over the last two years, with three
// line items each; written in one statement per table so that building is quick.
void fill(DatabaseManager& db, std::int64_t documents) {
    corvanta::bench::addMixedDocuments(db, documents, customerCount, "BENCH-", 730);
    auto& cursor = db.cursor();
    cursor.execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, unit_price, "
                   "total_price) SELECT i.id, 'Item ' || k.k, k.k, 10.0, 10.0 * k.k "
                   "FROM invoices i CROSS JOIN (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL "
                   "SELECT 3) k ORDER BY i.id, k.k");
    db.conn().commit();
    db.rebuild_figures();
}

DatabaseManager& storeWith(std::int64_t documents) {
    static const bool contextReady = [] {
        CaptureStdout quiet;
        corvanta::StoreContext::setUp(folder() / "data");
        return true;
    }();
    (void)contextReady;

    static std::map<std::int64_t, std::unique_ptr<DatabaseManager>> stores;
    auto& db = stores[documents];
    if (!db) {
        CaptureStdout quiet;
        db = std::make_unique<DatabaseManager>(folder() /
                                               ("store-" + std::to_string(documents) + ".db"));
        fill(*db, documents);
    }
    return *db;
}

// The same documents on a file of its own, without the indexes the store adds on opening.
DatabaseManager& storeWithout(std::int64_t documents) {
    storeWith(documents); // the process's store context
    static std::map<std::int64_t, std::unique_ptr<DatabaseManager>> stores;
    auto& db = stores[documents];
    if (!db) {
        CaptureStdout quiet;
        db = std::make_unique<DatabaseManager>(folder() /
                                               ("store-" + std::to_string(documents) + "-bare.db"));
        fill(*db, documents);
        db->cursor().execute("DROP INDEX idx_invoices_status_date");
        db->cursor().execute("DROP INDEX idx_invoices_status_customer");
        db->conn().commit();
    }
    return *db;
}

template <typename Query> void run(benchmark::State& state, Query query) {
    auto& db = storeWith(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(query(db));
}

void BM_get_sales_summary(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_sales_summary(); });
}

void BM_get_monthly_sales(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_monthly_sales(); });
}

void BM_get_payment_status_breakdown(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_payment_status_breakdown(); });
}

void BM_get_top_customers(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_top_customers(); });
}

void BM_get_outstanding_summary(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_outstanding_summary(); });
}

void BM_get_recent_invoices(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_recent_invoices(); });
}

// What the reports page asks on a visit: a fresh store object of its own, then the figures.
void BM_reports_page_figures(benchmark::State& state) {
    const auto file = storeWith(state.range(0)).db_name();
    for (auto _ : state) {
        CaptureStdout quiet;
        DatabaseManager db(file);
        benchmark::DoNotOptimize(db.get_sales_summary());
        benchmark::DoNotOptimize(db.get_outstanding_summary());
        benchmark::DoNotOptimize(db.get_payment_status_breakdown());
        benchmark::DoNotOptimize(db.get_monthly_sales());
        benchmark::DoNotOptimize(db.get_top_customers(5));
    }
}

// Every store call of one load of the reports page, in its order.
void BM_reports_page_load(benchmark::State& state) {
    auto& db = storeWith(state.range(0));
    for (auto _ : state)
        corvanta::bench::loadReportsFigures(db);
}

void BM_get_oldest_outstanding(benchmark::State& state) {
    run(state, [](DatabaseManager& db) { return db.get_oldest_outstanding(10); });
}

// Saving one document (numbering, totals, three line items, one commit) on a large store,
// with the figure indexes (second argument 1) and on a copy whose store object dropped them
// after opening (0): what the indexes add to each save. Each round adds a document, so
// this runs after the queries.
void BM_create_document(benchmark::State& state) {
    const bool indexed = state.range(1) != 0;
    auto& db = indexed ? storeWith(state.range(0)) : storeWithout(state.range(0));
    const std::vector<corvanta::LineRecord> items = {
        {"Item 1", 1, 10, 10}, {"Item 2", 2, 10, 20}, {"Item 3", 3, 10, 30}};
    for (auto _ : state)
        benchmark::DoNotOptimize(db.create_document(1, items, 16, 0, "Invoice", "Unpaid"));
}

void documentCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_get_sales_summary)->Apply(documentCounts);
BENCHMARK(BM_get_monthly_sales)->Apply(documentCounts);
BENCHMARK(BM_get_payment_status_breakdown)->Apply(documentCounts);
BENCHMARK(BM_get_top_customers)->Apply(documentCounts);
BENCHMARK(BM_get_outstanding_summary)->Apply(documentCounts);
BENCHMARK(BM_get_recent_invoices)->Apply(documentCounts);
BENCHMARK(BM_get_oldest_outstanding)->Apply(documentCounts);
BENCHMARK(BM_reports_page_figures)->Apply(documentCounts);
BENCHMARK(BM_reports_page_load)->Apply(documentCounts);
BENCHMARK(BM_create_document)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
