// A user clicks "🧾 E-Invoice (XML)" and waits: one invoice of 50 lines should be read,
// checked, written as XML and saved within 5 ms. The file goes to a memory-backed folder
// where there is one (/dev/shm), so that the figure shows the exporter's own work and not
// the disk journal's.
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "einvoice/EInvoiceExport.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using corvanta::DatabaseManager;
using corvanta::LineRecord;
namespace einvoice = corvanta::einvoice;
namespace keys = corvanta::einvoice_keys;

// The error code overload makes a missing /dev/shm count as no directory instead of throwing, and
// the temporary directory is used then.
std::filesystem::path outputFolder(const corvanta::testing::TempDir& fallback) {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : fallback.path();
}

// A store with one customer and one invoice of 50 lines, the input of every export. Members are
// destroyed in reverse order, so db goes before the directory that holds its file; keep dir
// declared first.
struct Store {
    corvanta::testing::TempDir dir;
    std::unique_ptr<DatabaseManager> db;
    std::int64_t invoice = 0;

    Store() {
        corvanta::testing::CaptureStdout quiet;
        corvanta::StoreContext::setUp(dir / "data");
        db = std::make_unique<DatabaseManager>(dir / "bench.db");
        db->save_settings({{"company_name", "Savanna Traders Ltd"},
                           {"company_phone", "020 123 4567"},
                           {"company_email", "hello@savanna.co"},
                           {keys::taxNumber, "P051234567X"},
                           {keys::street, "Moi Avenue 12"},
                           {keys::city, "Nairobi"},
                           {keys::postCode, "00100"},
                           {keys::iban, "DE89370400440532013000"},
                           {keys::bic, "COBADEFFXXX"}});
        db->add_customer("Jane Doe", "0712 345678", "jane@example.com", "12 Moi Avenue",
                         "P051234567X", {"Kenyatta Road 5", "Mombasa", "80100", "KE"});
        // Read straight after the insert, because another insert on the connection would change
        // it.
        const std::int64_t customer = db->cursor().lastrowid();
        std::vector<LineRecord> items;
        for (int i = 1; i <= 50; ++i)
            items.push_back({"Product number " + std::to_string(i) + " with a longer name", 1.5 * i,
                             99.95, 1.5 * i * 99.95, i % 2 ? "C62" : "KGM"});
        db->create_document(customer, items, 16, 250);
        // The store was new, so the latest document is the one just created; at(0) throws if there
        // is none.
        invoice = db->get_latest_documents(1).at(0).id;
    }
};

// The store is built before the loop and stays out of the measured time. Each round reads the same
// invoice again and writes to the same file.
void exportFiftyLines(benchmark::State& state, einvoice::Syntax syntax) {
    Store store;
    einvoice::ExportOptions options;
    options.syntax = syntax;
    options.payment_terms = "Payable within 30 days";
    options.due_date = "2024-04-04";
    // /dev/shm is shared by all processes, so the process id keeps two runs at the same time from
    // writing to one file.
    const auto file = outputFolder(store.dir) /
                      ("corvanta-bench-einvoice-" + std::to_string(::getpid()) + ".xml");
    for (auto _ : state) {
        const auto result = einvoice::exportEInvoice(*store.db, store.invoice, options, file);
        // Stops the whole run, since the time of a failed export would say nothing about a
        // complete one.
        if (!result.ok())
            throw std::runtime_error(result.message());
        benchmark::DoNotOptimize(result.xml.data());
    }
    // The file may lie outside the store's temporary directory, so it is removed by hand; a
    // failure to do so is ignored.
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

void BM_FiftyLinesCii(benchmark::State& state) {
    exportFiftyLines(state, einvoice::Syntax::Cii);
}

void BM_FiftyLinesUbl(benchmark::State& state) {
    exportFiftyLines(state, einvoice::Syntax::Ubl);
}

BENCHMARK(BM_FiftyLinesCii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyLinesUbl)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
