// A user clicks "PDF" and waits: one document should take a few milliseconds. The branding
// pictures are prepared on the first document and reused from then on; the "FirstDocument"
// runs empty the cache before every document to show what that first one costs.
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "pdf/ImageCache.h"
#include "pdf/PDFGenerator.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using corvanta::DatabaseManager;
using corvanta::LineRecord;
using corvanta::PDFGenerator;
using corvanta::testing::CaptureStdout;
using corvanta::testing::TempDir;

// A branding picture of typical size: an opaque logo, or a ring with transparency around it
// as scanned stamps and signatures are.
std::string writePng(const std::filesystem::path& file, int width, int height, bool transparent) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            const double d = std::hypot(x - width / 2.0, y - height / 2.0) / (height / 2.0);
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = 160;
            p[3] = !transparent || (d > 0.7 && d < 0.95) ? 255 : 0;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, file.string().c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return file.string();
}

struct Store {
    TempDir dir;
    std::unique_ptr<DatabaseManager> db;
    std::int64_t customer = 0;

    Store() {
        CaptureStdout quiet;
        corvanta::StoreContext::setUp(dir / "data");
        db = std::make_unique<DatabaseManager>(dir / "bench.db");
        db->save_setting("company_name", "Savanna Traders Ltd");
        db->save_setting("company_address", "PO Box 1, Nairobi");
        db->save_setting("company_phone", "020 123 4567");
        db->save_setting("company_email", "hello@savanna.co");
        db->add_customer("Jane Doe", "0712 345678", "jane@example.com", "12 Moi Avenue",
                         "P051234567X");
        customer = db->get_all_customers().back().id;
    }

    void useImages(bool on) {
        db->save_setting("logo_path", on ? writePng(dir / "logo.png", 600, 240, false) : "");
        db->save_setting("signature_path",
                         on ? writePng(dir / "signature.png", 500, 200, true) : "");
        db->save_setting("stamp_path", on ? writePng(dir / "stamp.png", 400, 400, true) : "");
    }

    std::int64_t invoice(int items) {
        std::vector<LineRecord> lines;
        for (int i = 1; i <= items; ++i)
            lines.push_back({"Product " + std::to_string(i), 2, 12.5, 25});
        db->create_document(customer, lines, 16, 10);
        return db->get_all_invoices().front().id; // newest first
    }
};

Store& store() {
    static Store s;
    return s;
}

enum class Cache { Warm, Cold };

void writeInvoice(benchmark::State& state, int items, bool images, Cache cache = Cache::Warm) {
    Store& s = store();
    s.useImages(images);
    const std::int64_t id = s.invoice(items);
    PDFGenerator generator(*s.db);
    const std::filesystem::path output = s.dir / "invoice.pdf";
    for (auto _ : state) {
        if (cache == Cache::Cold)
            corvanta::ImageCache::shared().clear();
        benchmark::DoNotOptimize(generator.generate_document_pdf(id, output));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(output));
}

void BM_TenItemsWithLogoSignatureAndStamp(benchmark::State& state) {
    writeInvoice(state, 10, true);
}
void BM_FiftyItemsWithLogoSignatureAndStamp(benchmark::State& state) {
    writeInvoice(state, 50, true);
}
void BM_TenItemsWithLogoSignatureAndStampFirstDocument(benchmark::State& state) {
    writeInvoice(state, 10, true, Cache::Cold);
}
void BM_FiftyItemsWithLogoSignatureAndStampFirstDocument(benchmark::State& state) {
    writeInvoice(state, 50, true, Cache::Cold);
}
// The same two without images, to show what the pictures still cost.
void BM_TenItemsWithoutImages(benchmark::State& state) {
    writeInvoice(state, 10, false);
}
void BM_FiftyItemsWithoutImages(benchmark::State& state) {
    writeInvoice(state, 50, false);
}

BENCHMARK(BM_TenItemsWithLogoSignatureAndStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyItemsWithLogoSignatureAndStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithLogoSignatureAndStampFirstDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyItemsWithLogoSignatureAndStampFirstDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithoutImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyItemsWithoutImages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
