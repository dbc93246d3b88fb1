// The dashboard opens at every start and every visit: built (its own store object, the
// figures, the five newest documents) and painted, with 1,000, 10,000 and 100,000
// documents stored. Goal: well under 100 ms at 100,000. The store's part is timed alone as
// well, to show where the time goes.

#include "BenchSupport.h"
#include "PageBench.h"

#include "database/DatabaseManager.h"
#include "support/CaptureStdout.h"
#include "views/DashboardView.h"

#include <benchmark/benchmark.h>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;

constexpr std::int64_t customerCount = 200;

// Documents of all four types and three statuses over the last year, a few of them dated
// today, written with one statement per table so that the fixture builds quickly.
bench::StoreFolders stores(bench::mixedDocuments(customerCount, "DASH-", 365));

void BM_DashboardBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet; // each page prints its connection line
    for (auto _ : state)
        bench::buildAndPaint<DashboardView>(host);
}

void BM_SalesSummary(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    DatabaseManager db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.get_sales_summary());
}

// What the page asks of the store when it is built, on a connection of its own as the page
// has: opening it, the figures, the currency and the recent documents.
void BM_StoreWorkOfOnePage(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    for (auto _ : state) {
        DatabaseManager db;
        benchmark::DoNotOptimize(db.get_sales_summary());
        benchmark::DoNotOptimize(db.get_setting("currency"));
        benchmark::DoNotOptimize(db.get_recent_invoices(5));
    }
}

void BM_RecentInvoices(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    DatabaseManager db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.get_recent_invoices(5));
}

void documentCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DashboardBuildAndPaint)->Apply(documentCounts);
BENCHMARK(BM_SalesSummary)->Apply(documentCounts);
BENCHMARK(BM_RecentInvoices)->Apply(documentCounts);
BENCHMARK(BM_StoreWorkOfOnePage)->Apply(documentCounts);

} // namespace
