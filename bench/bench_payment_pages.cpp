// The pages that show payments, on 100,000 documents with 100,000 payments: the Invoices
// page's saved list with balances refilled and painted, and the Reports page's aging panel
// built into the page (the page built and painted, and its refresh). Goal: each under
// 100 ms.

#include "BenchSupport.h"
#include "PageBench.h"

#include "database/DatabaseManager.h"
#include "support/CaptureStdout.h"
#include "views/InvoiceView.h"
#include "views/ReportsView.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;

constexpr std::int64_t customerCount = 200;

// The mixed documents, then as many payments of 1.00 as documents, spread evenly over the
// invoices and dated on their invoice's day.
void fill(DatabaseManager& db, std::int64_t documents) {
    bench::addMixedDocuments(db, documents, customerCount, "PAY-", 730);
    db.cursor().execute("INSERT INTO payments (invoice_id, amount_cents, date, method) "
                        "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n "
                        "WHERE k < ? - 1), "
                        "inv AS (SELECT id, date_created, ROW_NUMBER() OVER (ORDER BY id) - 1 "
                        "AS r FROM invoices WHERE document_type = 'Invoice'), "
                        "c AS (SELECT COUNT(*) AS total FROM inv) "
                        "SELECT inv.id, 100, inv.date_created, 'Cash' FROM n, c "
                        "JOIN inv ON inv.r = n.k % c.total",
                        {documents});
    db.conn().commit();
}

bench::StoreFolders stores(fill);

void BM_SavedListWithBalancesRefill(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    bench::ShownPage<InvoiceView> shown;
    InvoiceView& page = *shown.page;
    for (auto _ : state) {
        page.load_saved_invoices();
        bench::settleAndPaint(page);
    }
}

void BM_ReportsWithAgingBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet;
    for (auto _ : state)
        bench::buildSettleAndPaint<ReportsView>(host);
}

void BM_ReportsWithAgingRefreshAndPaint(benchmark::State& state) {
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

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SavedListWithBalancesRefill)->Apply(sizes);
BENCHMARK(BM_ReportsWithAgingBuildAndPaint)->Apply(sizes);
BENCHMARK(BM_ReportsWithAgingRefreshAndPaint)->Apply(sizes);

} // namespace
