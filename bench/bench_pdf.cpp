// A user clicks "PDF" and waits: one document should take a few milliseconds. The branding
// pictures are prepared on the first document and reused from then on; the "FirstDocument"
// runs empty the cache before every document to show what that first one costs. Once a
// picture was uploaded, its print-ready copy waits in the assets folder: the "AfterUpload"
// run shows what the first document of a fresh process costs then.
//
// The documents are written into a memory-backed folder where the system has one (/dev/shm),
// so that the figures show the writer's own work: creating and renaming a file on a disk
// costs the file system's journal anything from a tenth of a millisecond to several, with
// no regard to what the file holds. The "ToDisk" run shows that cost.
//
// bench/reportlab_page.py draws BM_TenItemsWithoutImages's page with ReportLab in the same
// embedded fonts, for comparison; run it by hand.
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "pdf/ImageCache.h"
#include "pdf/PDFGenerator.h"
#include "pdf/PreparedImageStore.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

using corvanta::DatabaseManager;
using corvanta::LineRecord;
using corvanta::PDFGenerator;
using corvanta::testing::CaptureStdout;
using corvanta::testing::TempDir;

// A branding picture of typical size: an opaque logo, or a ring with transparency around it
// as scanned stamps and signatures are. Written row by row, so that the largest logo drawn
// needs no buffer of its size.
std::string writePng(const std::filesystem::path& file, int width, int height, bool transparent) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.string().c_str(), "wb"), std::fclose);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!out || !png || !info || setjmp(png_jmpbuf(png)))
        throw std::runtime_error("cannot write " + file.string());
    png_init_io(png, out.get());
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
            const double d = std::hypot(x - width / 2.0, y - height / 2.0) / (height / 2.0);
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = 160;
            p[3] = !transparent || (d > 0.7 && d < 0.95) ? 255 : 0;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file.string();
}

// A phone photo: 4000 x 3000 of smooth shading, hard edges and sensor noise, which at
// quality 90 gives a file of about 3.3 MB, as a 12-megapixel phone camera writes.
std::string writePhoto(const std::filesystem::path& file) {
    constexpr int kWidth = 4000;
    constexpr int kHeight = 3000;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.string().c_str(), "wb"), std::fclose);
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    jpeg_stdio_dest(&cinfo, out.get());
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(-12, 12);
    std::vector<JSAMPLE> row(kWidth * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double shade = 128 + 60 * std::sin(x * 0.003 * (c + 1) + y * 0.002) +
                                     40 * std::cos(y * 0.011 + c) * std::sin(x * y * 7e-7);
                const double edge = (x / 250 + y / 250) % 2 ? 25 : -25;
                const double value = shade + edge + noise(random);
                row[x * 3 + c] = static_cast<JSAMPLE>(std::clamp(value, 0.0, 255.0));
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return file.string();
}

// A 16 x 16 JPEG whose header says 16320 x 12240 pixels, the most a picture may have: what
// costs the decoder most among the files it does not refuse outright. A few hundred bytes.
std::string writeNearlyEmptyJpeg(const std::filesystem::path& file) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(16 * 3, 120);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    for (std::size_t at = 2; at + 9 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xC0) {
            const unsigned height = 12240;
            const unsigned width = 16320;
            bytes[at + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<std::uint8_t>(height);
            bytes[at + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.string().c_str(), "wb"), std::fclose);
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size())
        throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

// A folder in memory-backed storage where there is one, else on the disk.
class OutputFolder {
public:
    OutputFolder() {
        std::error_code ec;
        const std::filesystem::path memory = "/dev/shm";
        if (!std::filesystem::is_directory(memory, ec))
            return;
        path_ = memory / ("corvanta-bench-" + std::to_string(std::random_device{}()));
        if (!std::filesystem::create_directory(path_, ec))
            path_.clear();
    }
    ~OutputFolder() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    std::filesystem::path file(const std::string& name) const {
        return (path_.empty() ? disk_.path() : path_) / name;
    }

private:
    TempDir disk_;
    std::filesystem::path path_;
};

enum class Branding {
    None,
    SmallPictures,
    PhotoEverywhere,
    UploadedPhotoEverywhere,
    HugePngLogo,
    NearlyEmptyJpegLogo
};

struct Store {
    TempDir dir;
    OutputFolder output;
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
        db->save_setting("currency", "KES");
        db->add_customer("Jane Doe", "0712 345678", "jane@example.com", "12 Moi Avenue",
                         "P051234567X");
        customer = db->get_all_customers().back().id;
    }

    // The files are made on first use and kept for the run.
    const std::string& picture(const std::string& name) {
        std::string& path = pictures[name];
        if (path.empty()) {
            if (name == "logo")
                path = writePng(dir / "logo.png", 600, 240, false);
            else if (name == "signature")
                path = writePng(dir / "signature.png", 500, 200, true);
            else if (name == "stamp")
                path = writePng(dir / "stamp.png", 400, 400, true);
            else if (name == "photo")
                path = writePhoto(dir / "photo.jpg");
            else if (name.rfind("uploaded ", 0) == 0)
                path = upload(name.substr(9), picture("photo"));
            else if (name == "empty")
                path = writeNearlyEmptyJpeg(dir / "empty.jpg");
            else
                path = writePng(dir / "huge.png", 5792, 5792, false);
        }
        return path;
    }

    void useBranding(Branding branding) {
        const auto set = [&](const char* logo, const char* signature, const char* stamp) {
            db->save_setting("logo_path", logo ? picture(logo) : "");
            db->save_setting("signature_path", signature ? picture(signature) : "");
            db->save_setting("stamp_path", stamp ? picture(stamp) : "");
        };
        switch (branding) {
        case Branding::None:
            return set(nullptr, nullptr, nullptr);
        case Branding::SmallPictures:
            return set("logo", "signature", "stamp");
        case Branding::PhotoEverywhere:
            return set("photo", "photo", "photo");
        case Branding::UploadedPhotoEverywhere:
            return set("uploaded company_logo_photo.jpg", "uploaded signature_photo.jpg",
                       "uploaded official_stamp_photo.jpg");
        case Branding::HugePngLogo:
            return set("huge", nullptr, nullptr);
        case Branding::NearlyEmptyJpegLogo:
            return set("empty", nullptr, nullptr);
        }
    }

    // What the Settings page does with a chosen file: a copy in the assets folder, and its
    // print-ready picture beside it.
    std::string upload(const std::string& name, const std::string& chosen) {
        const std::filesystem::path assets = db->backup_dir() / "assets";
        std::filesystem::create_directories(assets);
        std::filesystem::copy_file(chosen, assets / name,
                                   std::filesystem::copy_options::overwrite_existing);
        corvanta::prepareBrandingImage(assets / name, assets);
        return (assets / name).string();
    }

    void forgetPreparedCopies() {
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(db->backup_dir() / "assets", ec)) {
            if (entry.path().extension() == ".pdfimage")
                std::filesystem::remove(entry.path(), ec);
        }
    }

    std::int64_t invoice(int items) {
        std::vector<LineRecord> lines;
        for (int i = 1; i <= items; ++i)
            lines.push_back({"Product " + std::to_string(i), 2, 12.5, 25});
        db->create_document(customer, lines, 16, 10);
        return db->get_all_invoices().front().id; // newest first
    }

    std::map<std::string, std::string> pictures;
};

Store& store() {
    static Store s;
    return s;
}

// Warm: the pictures prepared in this process. Cold: a fresh process before any upload
// prepared them (no kept copies). AfterUpload: a fresh process with the kept copies.
enum class Cache { Warm, Cold, AfterUpload };
enum class Output { Memory, Disk };

void writeInvoice(benchmark::State& state, int items, Branding branding, Cache cache = Cache::Warm,
                  Output output = Output::Memory) {
    Store& s = store();
    s.useBranding(branding);
    const std::int64_t id = s.invoice(items);
    PDFGenerator generator(*s.db);
    const std::filesystem::path file =
        output == Output::Memory ? s.output.file("invoice.pdf") : s.dir / "invoice.pdf";
    // A warm run measures the documents after the first.
    if (cache == Cache::Warm)
        generator.generate_document_pdf(id, file);
    for (auto _ : state) {
        if (cache != Cache::Warm)
            corvanta::ImageCache::shared().clear();
        if (cache == Cache::Cold) {
            state.PauseTiming();
            s.forgetPreparedCopies();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(generator.generate_document_pdf(id, file));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void BM_TenItemsWithoutImages(benchmark::State& state) {
    writeInvoice(state, 10, Branding::None);
}
void BM_TenItemsWithoutImagesToDisk(benchmark::State& state) {
    writeInvoice(state, 10, Branding::None, Cache::Warm, Output::Disk);
}
void BM_FiftyItemsWithoutImages(benchmark::State& state) {
    writeInvoice(state, 50, Branding::None);
}
void BM_TenItemsWithLogoSignatureAndStamp(benchmark::State& state) {
    writeInvoice(state, 10, Branding::SmallPictures);
}
void BM_TenItemsWithLogoSignatureAndStampFirstDocument(benchmark::State& state) {
    writeInvoice(state, 10, Branding::SmallPictures, Cache::Cold);
}
void BM_FiftyItemsWithLogoSignatureAndStamp(benchmark::State& state) {
    writeInvoice(state, 50, Branding::SmallPictures);
}
// A 4000 x 3000 phone photo chosen as logo, signature and stamp.
void BM_TenItemsWithPhotoInAllThreeSlots(benchmark::State& state) {
    writeInvoice(state, 10, Branding::PhotoEverywhere);
}
void BM_TenItemsWithPhotoInAllThreeSlotsFirstDocument(benchmark::State& state) {
    writeInvoice(state, 10, Branding::PhotoEverywhere, Cache::Cold);
}
// The same photo uploaded as all three: the first document reads the kept copies.
void BM_TenItemsWithUploadedPhotoInAllThreeSlotsFirstDocument(benchmark::State& state) {
    writeInvoice(state, 10, Branding::UploadedPhotoEverywhere, Cache::AfterUpload);
}
// The largest RGBA PNG logo drawn: 5792 x 5792.
void BM_TenItemsWithHugePngLogo(benchmark::State& state) {
    writeInvoice(state, 10, Branding::HugePngLogo);
}
void BM_TenItemsWithHugePngLogoFirstDocument(benchmark::State& state) {
    writeInvoice(state, 10, Branding::HugePngLogo, Cache::Cold);
}

// The worst a file that is not refused can cost: a few hundred bytes declaring 200 megapixels.
void BM_TenItemsWithNearlyEmptyJpegLogoFirstDocument(benchmark::State& state) {
    writeInvoice(state, 10, Branding::NearlyEmptyJpegLogo, Cache::Cold);
}

BENCHMARK(BM_TenItemsWithoutImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithoutImagesToDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyItemsWithoutImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithLogoSignatureAndStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithLogoSignatureAndStampFirstDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyItemsWithLogoSignatureAndStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithPhotoInAllThreeSlots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithPhotoInAllThreeSlotsFirstDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithUploadedPhotoInAllThreeSlotsFirstDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithHugePngLogo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithHugePngLogoFirstDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenItemsWithNearlyEmptyJpegLogoFirstDocument)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
