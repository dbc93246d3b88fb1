// Typing in the Invoices page's search box at 10,000 customers and 1,000,000 documents:
// every key from its press to the found list and its count painted, and how long the
// interface thread is busy for it (the key itself, then showing and painting the answer;
// the search between runs on the page's search thread, "search" here, for the keys that
// ask one: a space after a word leaves the search as it was). Emptying the box
// before each word shows the newest documents again, on the interface thread ("emptied");
// scrolling past the first page of a word's answer reads on there too ("scrolled").
// One iteration types every prefix
// of the words below, waiting for each key's answer before the next; the counters give
// the median, 95th percentile and slowest key in milliseconds. Goal: each key painted
// within 50 ms, and the interface thread free while the store is read.
//
// BM_InvoicesSearchOnInterfaceThread reads the same answers on the interface thread, as
// the page did before its search had a thread of its own: there the whole time is busy.

#include "BenchSupport.h"
#include "PageBench.h"
#include "SearchDocuments.h"

#include "database/DatabaseManager.h"
#include "kit/Entry.h"
#include "kit/RowList.h"
#include "support/CaptureStdout.h"
#include "views/BackgroundSearch.h"
#include "views/InvoiceView.h"

#include <benchmark/benchmark.h>

#include <QEvent>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t customers = 10'000;
constexpr std::int64_t documents = 1'000'000;
// The rows an answer brings; the list reads those after them as it scrolls.
constexpr int firstRows = 100;

// The search benchmark's store, with its figures built as a page expects.
void fill(DatabaseManager& db, std::int64_t count) {
    bench::addSearchDocuments(db, customers, count);
    db.rebuild_figures();
}

bench::StoreFolders stores(fill);

const std::vector<std::string>& words = bench::documentSearchWords();

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(benchmark::State& state, const char* name, std::vector<double> values) {
    bench::reportPercentiles(state, std::string(name) + "_", std::move(values));
}

// Notes when the answer reaches the interface thread: the search thread's event to the
// search object (of a type of the program's own) is the first the interface thread does
// for it.
class AnswerArrival : public QObject {
public:
    Clock::time_point at;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() >= QEvent::User)
            at = Clock::now();
        return false;
    }
};

using ShownPage = bench::SettledPage<InvoiceView>;

Entry* searchBox(InvoiceView& page) {
    return page.findChild<Entry*>("search_entry");
}

void BM_InvoicesSearchKeyToPaint(benchmark::State& state) {
    stores.use(documents);
    CaptureStdout quiet;
    ShownPage shown;
    InvoiceView& page = *shown.page;
    Entry* box = searchBox(page);
    AnswerArrival arrival;
    auto* finder = page.findChild<BackgroundSearch*>();
    finder->installEventFilter(&arrival);
    std::vector<double> painted, busy, keyBusy, searched, emptied, scrolled;
    for (auto _ : state)
        for (const std::string& word : words) {
            // An emptied box shows the newest documents again, read on the interface thread.
            const bool typedBefore = !box->text().isEmpty();
            const auto emptying = Clock::now();
            box->clear();
            bench::settleAndPaint(page);
            if (typedBefore) // the first word starts on an empty box, which shows no change
                emptied.push_back(ms(Clock::now() - emptying));
            for (const QChar c : QString::fromStdString(word)) {
                const auto pressed = Clock::now();
                bench::pressKey(box, Qt::Key_unknown, QString(c));
                const auto asked = Clock::now();
                // A space after a word leaves the search as it was: that key asks nothing.
                const bool searching = finder->pending();
                if (!page.waitForSearch()) {
                    state.SkipWithError("no answer");
                    return;
                }
                bench::settleAndPaint(page);
                const auto done = Clock::now();
                painted.push_back(ms(done - pressed));
                keyBusy.push_back(ms(asked - pressed));
                if (!searching) {
                    busy.push_back(ms(done - pressed));
                    continue;
                }
                busy.push_back(ms(asked - pressed) + ms(done - arrival.at));
                searched.push_back(ms(arrival.at - asked));
            }
            // Past the rows the answer brought: the interface thread reads on.
            auto* found = page.findChild<RowList*>("found_documents");
            if (found && found->rowCount() > 2 * firstRows) {
                const auto scrolling = Clock::now();
                found->scrollToRow(firstRows + firstRows / 2);
                bench::settleAndPaint(page);
                scrolled.push_back(ms(Clock::now() - scrolling));
            }
        }
    state.counters["keys"] = double(painted.size()) / double(state.iterations());
    report(state, "painted", painted);
    report(state, "busy", busy);
    report(state, "key", keyBusy);
    report(state, "search", searched);
    report(state, "emptied", emptied);
    report(state, "scrolled", scrolled);
}

void BM_InvoicesSearchOnInterfaceThread(benchmark::State& state) {
    stores.use(documents);
    CaptureStdout quiet;
    ShownPage shown;
    InvoiceView& page = *shown.page;
    Entry* box = searchBox(page);
    std::vector<double> painted;
    for (auto _ : state)
        for (const std::string& word : words) {
            const QString text = QString::fromStdString(word);
            for (qsizetype n = 1; n <= text.size(); ++n) {
                const auto pressed = Clock::now();
                const bool blocked = box->blockSignals(true);
                box->setText(text.left(n));
                box->blockSignals(blocked);
                page.load_saved_invoices();
                bench::settleAndPaint(page);
                painted.push_back(ms(Clock::now() - pressed));
            }
        }
    state.counters["keys"] = double(painted.size()) / double(state.iterations());
    report(state, "painted", painted);
}

BENCHMARK(BM_InvoicesSearchKeyToPaint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InvoicesSearchOnInterfaceThread)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
