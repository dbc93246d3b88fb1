// The reports page, opened to be looked at: built (its own store object, the figures, both
// charts, both lists) and painted, and "🔄 Refresh Data" pressed on a page already shown,
// with 1,000, 10,000 and 100,000 documents stored. Goal: well under 100 ms at 100,000 for
// both. The store's part of one load is timed alone as well, to show where the time goes.

#include "BenchSupport.h"
#include "PageBench.h"

#include "common/Clock.h"
#include "database/DatabaseManager.h"
#include "kit/Button.h"
#include "support/CaptureStdout.h"
#include "views/ReportsView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;

constexpr std::int64_t customerCount = 200;

// Documents of all four types and three statuses over the last two years, so that the six
// months of the bar chart hold a quarter of them; one statement per table.
void fill(DatabaseManager& db, std::int64_t documents) {
    SqliteCursor& cursor = db.cursor();
    cursor.execute("INSERT INTO customers (name, phone, email, address) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT 'Customer ' || i, '0700', 'c' || i || '@example.com', 'Nairobi' FROM n",
                   {customerCount});
    cursor.execute(
        "INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, status, "
        "subtotal, tax_rate, tax_amount, discount, total_amount) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT 'REP-' || i, "
        "CASE i % 4 WHEN 0 THEN 'Invoice' WHEN 1 THEN 'Receipt' WHEN 2 THEN 'Quotation' "
        "ELSE 'Delivery Note' END, "
        "1 + i % ?, date(?, '-' || (i % 730) || ' days'), "
        "CASE i % 3 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Partial' ELSE 'Unpaid' END, "
        "100.0 + i % 97, 16.0, (100.0 + i % 97) * 0.16, 0.0, (100.0 + i % 97) * 1.16 FROM n",
        {documents, customerCount, isoDate(corvanta::clock().now())});
    db.conn().commit();
}

bench::StoreFolders stores(fill);

// What the event loop does between a click and the next frame: the layout requests and
// the like that building and refilling post. Left waiting, they would pile up over the
// rounds and make each later deletion search a longer queue.
void settle() {
    QCoreApplication::sendPostedEvents();
}

void BM_ReportsBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet; // each page prints its connection line
    for (auto _ : state) {
        ReportsView page(&host);
        page.resize(host.size());
        page.show();
        settle();
        bench::paint(page);
    }
}

void BM_ReportsRefreshAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet;
    ReportsView page(&host);
    page.resize(host.size());
    page.show();
    bench::paint(page);
    Button* refresh = nullptr;
    for (Button* b : page.findChildren<Button*>())
        if (b->text() == "🔄 Refresh Data")
            refresh = b;
    for (auto _ : state) {
        refresh->click();
        settle();
        bench::paint(page);
    }
}

// The store's part of one load on a connection of its own, as the page has: opening it
// and every call of the load.
void BM_ReportsStoreWork(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    for (auto _ : state) {
        DatabaseManager db;
        benchmark::DoNotOptimize(db.get_setting("currency"));
        benchmark::DoNotOptimize(db.get_sales_summary());
        benchmark::DoNotOptimize(db.get_outstanding_summary());
        benchmark::DoNotOptimize(db.get_payment_status_breakdown());
        benchmark::DoNotOptimize(db.get_monthly_sales());
        benchmark::DoNotOptimize(db.get_top_customers(5));
        benchmark::DoNotOptimize(db.get_oldest_outstanding(10));
    }
}

void documentCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReportsBuildAndPaint)->Apply(documentCounts);
BENCHMARK(BM_ReportsRefreshAndPaint)->Apply(documentCounts);
BENCHMARK(BM_ReportsStoreWork)->Apply(documentCounts);

} // namespace
