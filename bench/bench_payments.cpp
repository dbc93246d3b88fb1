// The payments ledger on a large store: the saved list with its balances and the aging panel
// are read on every visit of their pages, and recording a payment is one commit.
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

// The mixed documents, then `payments` payments of 1.00 spread evenly over the invoices,
// each dated on its invoice's day.
void fill(DatabaseManager& db, std::int64_t documents, std::int64_t payments) {
    corvanta::bench::addMixedDocuments(db, documents, customerCount, "BENCH-", 730);
    db.cursor().execute("INSERT INTO payments (invoice_id, amount_cents, date, method) "
                        "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n "
                        "WHERE k < ? - 1), "
                        "inv AS (SELECT id, date_created, ROW_NUMBER() OVER (ORDER BY id) - 1 "
                        "AS r FROM invoices WHERE document_type = 'Invoice'), "
                        "c AS (SELECT COUNT(*) AS total FROM inv) "
                        "SELECT inv.id, 100, inv.date_created, 'Cash' FROM n, c "
                        "JOIN inv ON inv.r = n.k % c.total",
                        {payments});
    db.conn().commit();
}

DatabaseManager& storeWith(std::int64_t documents, std::int64_t payments) {
    static const bool contextReady = [] {
        CaptureStdout quiet;
        corvanta::StoreContext::setUp(folder() / "data");
        return true;
    }();
    (void)contextReady;

    static std::map<std::pair<std::int64_t, std::int64_t>, std::unique_ptr<DatabaseManager>> stores;
    auto& db = stores[{documents, payments}];
    if (!db) {
        CaptureStdout quiet;
        db = std::make_unique<DatabaseManager>(folder() / ("store-" + std::to_string(documents) +
                                                           "-" + std::to_string(payments) + ".db"));
        fill(*db, documents, payments);
    }
    return *db;
}

// The Invoices page's list: the 50 newest documents with their balances and lateness.
void BM_saved_list_with_balances(benchmark::State& state) {
    auto& db = storeWith(state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.latestBalances(50));
}

void BM_aging_summary(benchmark::State& state) {
    auto& db = storeWith(state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.agingSummary());
}

// The invoices of the busiest band, as a click on the panel lists them.
void BM_aged_invoices(benchmark::State& state) {
    auto& db = storeWith(state.range(0), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.agedInvoices(corvanta::AgingBand::LateOver90));
}

// One payment of a cent against an unpaid invoice large enough for every round: the
// balance check, the insert, the status and the commit.
void BM_record_payment(benchmark::State& state) {
    auto& db = storeWith(state.range(0), state.range(1));
    db.create_document(1, {{"Large", 1, 1e9, 1e9}}, 0, 0);
    const std::int64_t invoice =
        corvanta::toInt(db.cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0));
    for (auto _ : state)
        db.recordPayment(invoice, {0.01, "2024-03-05", "M-Pesa", "QK12"});
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1'000, 1'000})->Args({100'000, 100'000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_saved_list_with_balances)->Apply(sizes);
BENCHMARK(BM_aging_summary)->Apply(sizes);
BENCHMARK(BM_aged_invoices)->Apply(sizes);
BENCHMARK(BM_record_payment)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
