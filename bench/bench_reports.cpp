// The reports page, opened to be looked at: built (its own store object, the figures, both
// charts, both lists) and painted, and "🔄 Refresh Data" pressed on a page already shown,
// with 1,000, 10,000 and 100,000 documents stored. Goal: well under 100 ms at 100,000 for
// both. The store's part of one load is timed alone as well, to show where the time goes.

#include "BenchSupport.h"
#include "PageBench.h"

#include "database/DatabaseManager.h"
#include "support/CaptureStdout.h"
#include "views/ReportsView.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;

constexpr std::int64_t customerCount = 200;

// Documents of all four types and three statuses over the last two years, so that the six
// months of the bar chart hold a quarter of them; one statement per table.
bench::StoreFolders stores(bench::mixedDocuments(customerCount, "REP-", 730));

void BM_ReportsBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet; // each page prints its connection line
    for (auto _ : state)
        bench::buildSettleAndPaint<ReportsView>(host);
}

void BM_ReportsRefreshAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    bench::ShownPage<ReportsView> shown;
    ReportsView& page = *shown.page;
    QAbstractButton* refresh = bench::buttonWithText(page, "🔄 Refresh Data");
    for (auto _ : state) {
        refresh->click();
        bench::settleAndPaint(page);
    }
}

// The store's part of one load on a connection of its own, as the page has: opening it
// and every call of the load.
void BM_ReportsStoreWork(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    for (auto _ : state) {
        DatabaseManager db;
        bench::loadReportsFigures(db);
    }
}

void documentCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReportsBuildAndPaint)->Apply(documentCounts);
BENCHMARK(BM_ReportsRefreshAndPaint)->Apply(documentCounts);
BENCHMARK(BM_ReportsStoreWork)->Apply(documentCounts);

} // namespace
