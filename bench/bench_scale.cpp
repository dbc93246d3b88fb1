// What must cost the same at a million documents as at a thousand, measured at 1,000,
// 100,000 and 1,000,000 documents in one run, with 10,000 customers and 1,000 products:
// the dashboard and the reports page built and painted (goal: under 50 ms at every size,
// and at a million within 1.25 times their time at a thousand); saving a document (under
// 30 ms at a million) and picking a customer in the editor, its link candidates looked up
// (under 20 ms at a million). Also timed: the one-time build of the figures of a file that
// has none (an upgraded or imported file), the check of every figure, and what the number
// counter and the kept figures add to a save against the same statements without them
// (goal: at most 10 % at 100,000).

#include "BenchSupport.h"
#include "PageBench.h"

#include "database/DatabaseManager.h"
#include "database/Transaction.h"
#include "support/CaptureStdout.h"
#include "views/DashboardView.h"
#include "views/ReportsView.h"

#include <benchmark/benchmark.h>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;

constexpr std::int64_t customerCount = 10000;
constexpr std::int64_t productCount = 1000;

// Documents of all four types and three statuses over two years, one line item each, in a
// few statements on one transaction; the figures are then built once.
void fill(DatabaseManager& db, std::int64_t documents) {
    bench::addMixedDocuments(db, documents, customerCount, "SCALE-", 730);
    db.cursor().execute("INSERT INTO products (name, description, price) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < ?) SELECT 'Product ' || i, 'Description', i * 1.5 FROM n",
                        {productCount});
    db.cursor().execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                        "unit_price, total_price) SELECT id, 'Product', 1, subtotal, subtotal "
                        "FROM invoices");
    db.conn().commit();
    db.rebuild_figures();
}

bench::StoreFolders stores(fill);

const std::vector<LineRecord> items = {
    {"Product 1", 1, 10, 10}, {"Product 2", 2, 10, 20}, {"Product 3", 3, 10, 30}};

void BM_DashboardBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet; // each page prints its connection line
    for (auto _ : state)
        bench::buildAndPaint<DashboardView>(host);
}

void BM_ReportsBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet;
    for (auto _ : state)
        bench::buildSettleAndPaint<ReportsView>(host);
}

// One save as the editor makes it: numbering, three line items, the figures, one commit.
// The document is deleted again outside the timing, so every round sees the same store.
void BM_SaveDocument(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    DatabaseManager db;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.create_document(1234, items, 16, 0, "Invoice", "Unpaid"));
        state.PauseTiming();
        db.delete_invoice(
            toInt(db.cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0)));
        state.ResumeTiming();
    }
}

// The same document's statements alone: no counter, no figures, the number made up; with
// `counting` (second argument 1), the number found as earlier builds found it, by counting
// the type's documents.
void BM_SaveDocumentStatementsAlone(benchmark::State& state) {
    stores.use(state.range(0));
    const bool counting = state.range(1) != 0;
    CaptureStdout quiet;
    DatabaseManager db;
    std::int64_t round = 0;
    for (auto _ : state) {
        Transaction tx(db.conn(), Transaction::Lock::Immediate);
        if (counting)
            benchmark::DoNotOptimize(
                db.cursor()
                    .execute("SELECT COUNT(*) FROM invoices WHERE document_type = 'Invoice'")
                    .fetchone());
        db.cursor().execute("INSERT INTO invoices (invoice_number, document_type, customer_id, "
                            "date_created, status, subtotal, tax_rate, tax_amount, discount, "
                            "total_amount, linked_from_invoice_id, linked_from_type) "
                            "VALUES (?, 'Invoice', 1234, '2024-03-05', 'Unpaid', 60, 16, 9.6, "
                            "0, 69.6, NULL, NULL)",
                            {"ALONE-" + std::to_string(++round)});
        const std::int64_t id = db.cursor().lastrowid();
        for (const auto& item : items)
            db.cursor().execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                                "unit_price, total_price) VALUES (?, ?, ?, ?, ?)",
                                {id, item.name, item.qty, item.price, item.total});
        tx.commit();
        state.PauseTiming();
        db.cursor().execute("DELETE FROM invoice_items WHERE invoice_id = ?", {id});
        db.cursor().execute("DELETE FROM invoices WHERE id = ?", {id});
        db.conn().commit();
        state.ResumeTiming();
    }
    // Deleted around the store: the figures are built again on the next opening.
    db.rebuild_figures();
}

// What picking a customer asks of the store: both lists of link candidates.
void BM_PickCustomer(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    DatabaseManager db;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.get_unpaid_invoices_for_customer(42));
        benchmark::DoNotOptimize(db.get_quotations_for_customer(42));
    }
}

// Opening the store as every page does, and the figures of one reports page on it.
void BM_OpenAndReportsFigures(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    for (auto _ : state) {
        DatabaseManager db;
        bench::loadReportsFigures(db);
    }
}

// Once per file, at the opening after an upgrade or an import.
void BM_BuildFigures(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    DatabaseManager db;
    for (auto _ : state)
        db.rebuild_figures();
}

void BM_CheckFigures(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    DatabaseManager db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.check_figures());
}

void documentCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DashboardBuildAndPaint)->Apply(documentCounts);
BENCHMARK(BM_ReportsBuildAndPaint)->Apply(documentCounts);
BENCHMARK(BM_OpenAndReportsFigures)->Apply(documentCounts);
BENCHMARK(BM_SaveDocument)->Apply(documentCounts);
BENCHMARK(BM_SaveDocumentStatementsAlone)
    ->ArgsProduct({{1000, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickCustomer)->Apply(documentCounts);
BENCHMARK(BM_BuildFigures)->Apply(documentCounts)->Iterations(3);
BENCHMARK(BM_CheckFigures)->Apply(documentCounts)->Iterations(3);

} // namespace
