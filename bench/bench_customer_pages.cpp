// The Customers page is built afresh on every visit and refilled after every add and
// delete, so a business with thousands of customers waits for it each time. Timed with 100,
// 1,000 and 10,000 customers stored: the page built and first painted, and one delete or
// one add with its refill and repaint. Goal: under 100 ms at 10,000.

#include "BenchSupport.h"
#include "PageBench.h"

#include "database/DatabaseManager.h"
#include "kit/EntryDialog.h"
#include "kit/RowList.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedServices.h"
#include "views/CustomerView.h"

#include <benchmark/benchmark.h>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;
using corvanta::testing::ScriptedServices;

// Customers with every column filled, the tax PIN as long as a real token, written in one
// statement so that the fixture builds quickly.
void fill(DatabaseManager& db, std::int64_t customers) {
    db.cursor().execute(
        "INSERT INTO customers (name, phone, email, address, tax_pin) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT 'Customer ' || i, '0700 ' || i, 'customer' || i || '@example.com', "
        "'P.O. Box ' || i || ', Nairobi', replace(hex(zeroblob(60)), '0', 'g') FROM n",
        {customers});
    db.conn().commit();
}

bench::StoreFolders stores(fill);

std::int64_t lastCustomerId(DatabaseManager& db) {
    return db.get_all_customers().back().id;
}

using ShownPage = bench::ShownPage<CustomerView>;

void BM_CustomersBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet; // each page prints its connection line
    for (auto _ : state)
        bench::buildAndPaint<CustomerView>(host);
}

void BM_CustomersDeleteAndRefill(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ScriptedServices services;
    ShownPage shown;
    DatabaseManager db; // the page's store file, through a connection of its own
    std::int64_t last = lastCustomerId(db);
    for (auto _ : state) {
        services.yesNoAnswers = {true};
        shown.page->delete_customer(last);
        bench::paint(*shown.page);

        state.PauseTiming(); // the count stays as it was
        db.add_customer("Customer", "0700", "customer@example.com", "Nairobi", "P000");
        last = lastCustomerId(db);
        state.ResumeTiming();
    }
}

void BM_CustomersAddAndRefill(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ScriptedServices services;
    EntryDialog::ScopedResponder answer([](EntryDialog& d) {
        d.entries()[0]->set("New customer");
        d.entries()[4]->set("P051234567X");
        d.saveButton()->click();
    });
    ShownPage shown;
    DatabaseManager db; // the page's store file, through a connection of its own
    for (auto _ : state) {
        shown.page->add_customer();
        bench::paint(*shown.page);

        state.PauseTiming(); // the count stays as it was
        db.delete_customer(lastCustomerId(db));
        services.messages.clear();
        state.ResumeTiming();
    }
}

void customerCounts(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CustomersBuildAndPaint)->Apply(customerCounts);
BENCHMARK(BM_CustomersDeleteAndRefill)->Apply(customerCounts);
BENCHMARK(BM_CustomersAddAndRefill)->Apply(customerCounts);

} // namespace
