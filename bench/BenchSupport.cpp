/*
 * Prepares the store a benchmark runs on and turns its raw times into counters. A fill built by
 * mixedDocuments is kept in StoreFolders and runs once for a size, the first time use meets it;
 * later calls with that size just point StoreContext back at the folder.
 */
#include "BenchSupport.h"

#include "database/StoreContext.h"
#include "support/CaptureStdout.h"

#include <algorithm>

namespace corvanta::bench {

StoreFolders::StoreFolders(Fill fill)
    : fill_(std::move(fill)) {}

void StoreFolders::use(std::int64_t size) {
    testing::CaptureStdout quiet;
    auto& folder = folders_[size];
    const bool fresh = !folder;
    if (fresh)
        folder = std::make_unique<testing::TempDir>();
    // Needed on a repeated size too, as another size may have been in use since. It must come
    // before the DatabaseManager below, which is given no path.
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

void reportPercentiles(benchmark::State& state, const std::string& prefix, std::vector<double> ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // Rounds the position down: of 10 times, 0.95 gives index 9, the largest, and 0.50 gives index
    // 5, the upper of the middle two.
    const auto at = [&](double p) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * double(ms.size())))];
    };
    state.counters[prefix + "p50_ms"] = at(0.50);
    state.counters[prefix + "p95_ms"] = at(0.95);
    state.counters[prefix + "max_ms"] = ms.back();
}

} // namespace corvanta::bench
