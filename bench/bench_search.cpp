// Search as you type: every key in a search box asks the store for the count and the first
// rows of what the text now finds. Measured per key at 10,000 customers and 1,000,000
// documents; the counters give the median, 95th percentile and slowest key in milliseconds.
#include "BenchSupport.h"
#include "SearchDocuments.h"

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvanta::DatabaseManager;
using corvanta::testing::CaptureStdout;
using corvanta::testing::TempDir;

constexpr std::int64_t customerCount = 10'000;
constexpr std::int64_t documentCount = 1'000'000;
constexpr std::int64_t visibleRows = 40;

DatabaseManager& store() {
    static const TempDir dir;
    static std::unique_ptr<DatabaseManager> db;
    if (!db) {
        CaptureStdout quiet;
        corvanta::StoreContext::setUp(dir / "data");
        db = std::make_unique<DatabaseManager>(dir / "search.db");
        corvanta::bench::addSearchDocuments(*db, customerCount, documentCount);
    }
    return *db;
}

// Each prefix of each word, as typed, one key at a time.
std::vector<std::string> keys(const std::vector<std::string>& words) {
    std::vector<std::string> typed;
    for (const auto& word : words)
        for (std::size_t n = 1; n <= word.size(); ++n)
            if ((static_cast<unsigned char>(word[n - 1]) & 0xC0) != 0x80 || n == word.size() ||
                (static_cast<unsigned char>(word[n]) & 0xC0) != 0x80)
                typed.push_back(word.substr(0, n));
    return typed;
}

// Times every key of the words; one iteration types them all.
void typeKeys(benchmark::State& state, const std::vector<std::string>& words,
              const std::function<void(DatabaseManager&, const std::string&)>& answer) {
    auto& db = store();
    const auto typed = keys(words);
    std::vector<double> ms;
    for (auto _ : state)
        for (const auto& text : typed) {
            const auto start = std::chrono::steady_clock::now();
            answer(db, text);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    state.counters["keys"] = double(typed.size());
    corvanta::bench::reportPercentiles(state, "", std::move(ms));
}

const std::vector<std::string> customerWords = {"Wanjiku Kamau", "o'neil", "50%",
                                                "hardware_",     "0712",   "client42@",
                                                "Moi Avenue",    "Chloé",  "zzz"};

void BM_customer_search_per_key(benchmark::State& state) {
    const auto sort = static_cast<corvanta::CustomerSort>(state.range(0));
    typeKeys(state, customerWords, [sort](DatabaseManager& db, const std::string& text) {
        corvanta::CustomerSearch search{text, sort, corvanta::SortDirection::Ascending};
        benchmark::DoNotOptimize(db.countCustomers(search));
        benchmark::DoNotOptimize(db.searchCustomers(search, {0, visibleRows}));
    });
}

const std::vector<std::string>& documentWords = corvanta::bench::documentSearchWords();

void BM_document_search_per_key(benchmark::State& state) {
    const auto sort = static_cast<corvanta::DocumentSort>(state.range(0));
    typeKeys(state, documentWords, [sort](DatabaseManager& db, const std::string& text) {
        corvanta::DocumentSearch search;
        search.text = text;
        search.sort = sort;
        benchmark::DoNotOptimize(db.countDocuments(search));
        benchmark::DoNotOptimize(db.searchDocuments(search, {0, visibleRows}));
    });
}

// The same words within one quarter's dates, as the date fields narrow a search.
void BM_document_search_in_dates_per_key(benchmark::State& state) {
    const auto sort = static_cast<corvanta::DocumentSort>(state.range(0));
    typeKeys(state, documentWords, [sort](DatabaseManager& db, const std::string& text) {
        corvanta::DocumentSearch search;
        search.text = text;
        search.dateFrom = "2025-04-01";
        search.dateTo = "2025-06-30";
        search.sort = sort;
        benchmark::DoNotOptimize(db.countDocuments(search));
        benchmark::DoNotOptimize(db.searchDocuments(search, {0, visibleRows}));
    });
}

// Scrolling on: a page of an unfiltered, sorted list of every document, newest first, in the
// middle and at the end (the oldest). The list was read once before, untimed, as the pages
// before it were, so that what the store keeps of the order does not depend on which
// benchmarks ran first.
void timeDeepPage(benchmark::State& state, std::int64_t offset) {
    auto& db = store();
    corvanta::DocumentSearch search;
    search.sort = static_cast<corvanta::DocumentSort>(state.range(0));
    db.searchDocuments(search, {offset, visibleRows});
    for (auto _ : state)
        benchmark::DoNotOptimize(db.searchDocuments(search, {offset, visibleRows}));
}

void BM_document_page_deep(benchmark::State& state) {
    timeDeepPage(state, documentCount / 2);
}

void BM_document_page_oldest(benchmark::State& state) {
    timeDeepPage(state, documentCount - visibleRows);
}

// The first deep page after a document was changed, when nothing read before still holds.
void BM_document_page_deep_after_change(benchmark::State& state) {
    auto& db = store();
    corvanta::DocumentSearch search;
    search.sort = static_cast<corvanta::DocumentSort>(state.range(0));
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db.cursor().execute("UPDATE invoices SET status = ? WHERE id = 1",
                            {++n % 2 ? "Paid" : "Partial"});
        db.conn().commit();
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.searchDocuments(search, {documentCount / 2, visibleRows}));
    }
}

void documentSorts(benchmark::internal::Benchmark* b) {
    using S = corvanta::DocumentSort;
    for (S s : {S::Added, S::Number, S::Type, S::Date, S::Customer, S::Amount, S::Status})
        b->Arg(int(s));
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_customer_search_per_key)
    ->Arg(int(corvanta::CustomerSort::Added))
    ->Arg(int(corvanta::CustomerSort::Name))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_document_search_per_key)->Apply(documentSorts);
BENCHMARK(BM_document_search_in_dates_per_key)->Apply(documentSorts);
BENCHMARK(BM_document_page_deep)->Apply(documentSorts);
BENCHMARK(BM_document_page_oldest)->Apply(documentSorts);
BENCHMARK(BM_document_page_deep_after_change)->Apply(documentSorts)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
