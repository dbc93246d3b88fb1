// Every branding picture within the limits must be prepared for print in under a second and
// 300 MB. These are the costliest files the limits admit: the most pixel data a PNG may hold
// (8 and 16 bits), a large interlaced PNG, a progressive JPEG at the coefficient bound and a
// 200-megapixel photo, each with noise so that it compresses as little as a real file may.
// "peak_MB" is the process's peak memory after the run: run one benchmark per process
// (--benchmark_filter) to read it for that picture alone.
#include "pdf/BrandingImages.h"
#include "pdf/ImageFile.h"
#include "pdf/PreparedImage.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

using corvanta::BrandingImages;
using corvanta::ImageSize;
using corvanta::PreparedImage;

constexpr std::array<ImageSize, 3> kAllBoxes = {
    BrandingImages::kLogoBox, BrandingImages::kSignatureBox, BrandingImages::kStampBox};

// A smooth picture with a bit of noise in every sample.
unsigned sampleAt(int x, int y, int c, unsigned noise, unsigned maximum) {
    const unsigned shade = static_cast<unsigned>((x * 7 + y * 3 + c * 4000) % 60000);
    return (shade * (maximum / 255) / 235 + noise) % (maximum + 1);
}

struct PngRecipe {
    int width;
    int height;
    int bitDepth;
    bool interlaced;
    unsigned noiseMask;
    int noisyChannels; // the first ones get noise: as much as a file within the limit holds
};

std::vector<std::uint8_t> writePng(const PngRecipe& recipe) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info || setjmp(png_jmpbuf(png)))
        throw std::runtime_error("cannot write the PNG");
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width),
                 static_cast<png_uint_32>(recipe.height), recipe.bitDepth, PNG_COLOR_TYPE_RGBA,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int bytesPerSample = recipe.bitDepth / 8;
    const unsigned maximum = (1u << recipe.bitDepth) - 1;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(recipe.width) * 4 * bytesPerSample);
    std::mt19937 random(5);
    const int passes = recipe.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < recipe.height; ++y) {
            std::uint8_t* p = row.data();
            for (int x = 0; x < recipe.width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const unsigned noise =
                        c < recipe.noisyChannels ? random() & recipe.noiseMask : 0;
                    const unsigned v = sampleAt(x, y, c, noise, maximum);
                    if (bytesPerSample == 2)
                        *p++ = static_cast<std::uint8_t>(v >> 8);
                    *p++ = static_cast<std::uint8_t>(v);
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::vector<std::uint8_t> writeJpeg(int width, int height, bool progressive, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::mt19937 random(9);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<JSAMPLE>(sampleAt(x, y, c, random() % 24, 255));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

void prepare(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    if (file.size() > corvanta::ImageFile::kMaxBytes)
        state.SkipWithError("the picture is beyond the file size limit");
    for (auto _ : state)
        benchmark::DoNotOptimize(PreparedImage::prepare(file, "picture", kAllBoxes));
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["peak_MB"] = peakMegabytes();
}

// 5792 x 5792 RGBA of 8 bits: the most pixel data a PNG may hold.
void BM_PngLargestRgba(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = writePng({5792, 5792, 8, false, 1, 2});
    prepare(state, file);
}

// 4096 x 4096 RGBA of 16 bits: the same data at 16 bits a sample.
void BM_PngLargest16BitRgba(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = writePng({4096, 4096, 16, false, 3, 2});
    prepare(state, file);
}

// 8190 x 8190 RGBA, interlaced: its pixels are bounded by their number alone.
void BM_PngInterlaced8190(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = writePng({8190, 8190, 8, true, 1, 2});
    prepare(state, file);
}

// 9000 x 7400, 4:2:0: 191 MB of coefficients, just within the bound.
void BM_JpegProgressiveAtTheCoefficientBound(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = writeJpeg(9000, 7400, true, 75);
    prepare(state, file);
}

// 16320 x 12240: the most pixels a JPEG may have.
void BM_Jpeg200Megapixels(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = writeJpeg(16320, 12240, false, 75);
    prepare(state, file);
}

BENCHMARK(BM_PngLargestRgba)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PngLargest16BitRgba)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PngInterlaced8190)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpegProgressiveAtTheCoefficientBound)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Jpeg200Megapixels)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
