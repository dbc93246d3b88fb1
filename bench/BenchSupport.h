#pragma once

// Stores of given sizes for the benchmarks: one data directory per size, filled on first use
// and made the process's store each time a benchmark asks for that size. Filling a large
// store takes far longer than what is timed on it, so each is filled once per run.
//
//     void fill(DatabaseManager& db, std::int64_t customers) { ... }
//     bench::StoreFolders stores(fill);
//     ... stores.use(state.range(0)); CustomerView page(&host);

#include "MixedDocuments.h"

#include "database/DatabaseManager.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvanta::bench {

class StoreFolders {
public:
    using Fill = std::function<void(DatabaseManager& db, std::int64_t size)>;

    explicit StoreFolders(Fill fill);

    // The store's own start-up lines are kept off standard output, where the results go.
    void use(std::int64_t size);

private:
    Fill fill_;
    std::map<std::int64_t, std::unique_ptr<testing::TempDir>> folders_;
};

// A fill for StoreFolders: addMixedDocuments over the given customers, committed.
StoreFolders::Fill mixedDocuments(std::int64_t customers, std::string prefix,
                                  std::int64_t spanDays);

// Every store call of one load of the reports page, in its order.
void loadReportsFigures(DatabaseManager& db);

// Sets the counters `<prefix>p50_ms`, `<prefix>p95_ms` and `<prefix>max_ms`: the median,
// 95th percentile and largest of the times, in milliseconds.
void reportPercentiles(benchmark::State& state, const std::string& prefix, std::vector<double> ms);

} // namespace corvanta::bench
