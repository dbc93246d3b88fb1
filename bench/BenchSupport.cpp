#include "BenchSupport.h"

#include "database/StoreContext.h"
#include "support/CaptureStdout.h"

#include <benchmark/benchmark.h>

namespace corvanta::bench {

StoreFolders::StoreFolders(Fill fill)
    : fill_(std::move(fill)) {}

void StoreFolders::use(std::int64_t size) {
    testing::CaptureStdout quiet;
    auto& folder = folders_[size];
    const bool fresh = !folder;
    if (fresh)
        folder = std::make_unique<testing::TempDir>();
    StoreContext::setUp(*folder / "Corvanta");
    if (fresh) {
        DatabaseManager db;
        fill_(db, size);
    }
}

StoreFolders::Fill mixedDocuments(std::int64_t customers, std::string prefix,
                                  std::int64_t spanDays) {
    return [=](DatabaseManager& db, std::int64_t documents) {
        addMixedDocuments(db, documents, customers, prefix, spanDays);
        db.conn().commit();
        db.rebuild_figures();
    };
}

void loadReportsFigures(DatabaseManager& db) {
    benchmark::DoNotOptimize(db.get_setting("currency"));
    benchmark::DoNotOptimize(db.get_sales_summary());
    benchmark::DoNotOptimize(db.get_outstanding_summary());
    benchmark::DoNotOptimize(db.get_payment_status_breakdown());
    benchmark::DoNotOptimize(db.get_monthly_sales());
    benchmark::DoNotOptimize(db.get_top_customers(5));
    benchmark::DoNotOptimize(db.get_oldest_outstanding(10));
}

} // namespace corvanta::bench
