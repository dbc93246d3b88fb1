#include "pdf/PngDecoder.h"

#include "pdf/AreaDownscaler.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace corvanta {

namespace {

// No chunk that the pictures need comes near this; a file declaring a larger one is refused
// before libpng allocates room for it.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxSide = 1'000'000;
// An interlaced file's pixels are put together in memory before they are reduced.
constexpr std::size_t kMaxInterlacedBytes = 256u << 20;
// Inflating and unfiltering every pixel is what a large file costs: this much, with little
// to compress in it, takes about 0.7 seconds. It admits an RGBA logo of 5792 x 5792 at 8 bits
// a sample, 4096 x 4096 at 16, and 10000 x 10000 in grey. Of an interlaced file only the first
// passes are read, so there the pixels are bounded by their number alone.
constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{128} << 20;
// The columns and rows between the pixels that Adam7's passes up to each one have given.
constexpr struct {
    int columns;
    int rows;
} kPassStrides[] = {{8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}, {1, 1}};
constexpr int kPasses = 7;
// Text chunks may be compressed or declare any length; their content is never used.
constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
constexpr int kTextChunkCount = 3;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Throws ImageError when the pixels of a file that is not interlaced, stored at bitsPerPixel,
// take more than the limit.
void checkPixelBytes(std::uint64_t width, std::uint64_t height, unsigned bitsPerPixel,
                     bool interlaced) {
    if (interlaced)
        return;
    const std::uint64_t bytes = (width * bitsPerPixel + 7) / 8 * height;
    if (bytes > kMaxPixelBytes) {
        throw ImageError("The image's pixels take " + std::to_string(bytes >> 20) +
                         " MB, more than the " + std::to_string(kMaxPixelBytes >> 20) +
                         " MB drawn at most");
    }
}

unsigned channelsOf(unsigned colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The header chunk comes first; its size is checked here, where the reason can be told,
// before libpng reads any further chunk.
void checkHeaderChunk(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kWidthAt = 16;
    if (bytes.size() < kWidthAt + 8 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
        return; // libpng tells what is wrong
    const std::uint32_t width = bigEndian32(&bytes[kWidthAt]);
    const std::uint32_t height = bigEndian32(&bytes[kWidthAt + 4]);
    if (width > kMaxSide || height > kMaxSide) {
        throw ImageError("The image declares " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels, more than the " +
                         std::to_string(kMaxSide) + " a side may have");
    }
}

// Owns libpng's read state and everything that must outlive a longjmp out of libpng.
// libpng's own simplified reader is not used: in this libpng it decodes interlaced 16-bit
// files wrongly.
class PngReader {
public:
    explicit PngReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Both false, with message() set, when libpng gave up. Nothing with a destructor may live
    // in their frames: libpng leaves them by longjmp.
    bool readHeader(PngHeader& header) {
        if (!png_ || !info_)
            return outOfMemory();
        if (setjmp(png_jmpbuf(png_)))
            return false;
        start();
        header = describe();
        return true;
    }

    bool decode(int width, int height, RasterImage& out) {
        if (!png_ || !info_)
            return outOfMemory();
        if (setjmp(png_jmpbuf(png_)))
            return false;
        start();
        const PngHeader header = describe();
        // Palettes, low bit depths and tRNS become 8-bit RGB(A) with alpha kept.
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        // No interlace handling: an interlaced file's passes are read one by one, and only
        // as many as the size asked for needs.
        png_read_update_info(png_, info_);
        channels_ = png_get_channels(png_, info_);
        rowBytes_ = png_get_rowbytes(png_, info_);
        if (header.interlaced) {
            readPasses(header, width, height);
        } else {
            if (header.width != width || header.height != height)
                reduce_.emplace(header.width, header.height, channels_, width, height);
            readRows(header);
        }
        finish(width, height, out);
        return true;
    }

    const char* message() const { return message_; }

private:
    bool outOfMemory() {
        std::snprintf(message_, sizeof message_, "out of memory");
        return false;
    }

    void start() {
        png_set_read_fn(png_, this, readBytes);
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kTextChunks, kTextChunkCount);
        png_set_chunk_malloc_max(png_, kMaxChunkBytes);
        // Every chunk's CRC already guards the compressed data; checking the inflated
        // stream's own checksum as well took a quarter of the time of a large picture.
        png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        // A row is held, and summed, whole: no side may be longer than this. The number of
        // pixels is checked once the header is read.
        png_set_user_limits(png_, kMaxSide, kMaxSide);
        png_read_info(png_, info_);
    }

    // Throws ImageError for a size beyond the limit: before anything is allocated for it.
    PngHeader describe() const {
        PngHeader header;
        const png_uint_32 width = png_get_image_width(png_, info_);
        const png_uint_32 height = png_get_image_height(png_, info_);
        checkDeclaredSize(width, height, kMaxPngPixels);
        header.width = static_cast<int>(width);
        header.height = static_cast<int>(height);
        header.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
        checkPixelBytes(width, height,
                        png_get_bit_depth(png_, info_) *
                            channelsOf(png_get_color_type(png_, info_)),
                        header.interlaced);
        return header;
    }

    static void onError(png_structp png, png_const_charp message) {
        auto* self = static_cast<PngReader*>(png_get_error_ptr(png));
        std::snprintf(self->message_, sizeof self->message_, "%s", message);
        png_longjmp(png, 1);
    }

    // Warnings (an odd colour profile, a stray chunk) leave a usable picture.
    static void onWarning(png_structp, png_const_charp) {}

    static void readBytes(png_structp png, png_bytep data, png_size_t length) {
        auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
        if (self->bytes_.size() - self->offset_ < length)
            png_error(png, "the file ends before the image data does");
        std::memcpy(data, self->bytes_.data() + self->offset_, length);
        self->offset_ += length;
    }

    // Row by row: a picture reduced as it is read needs one row of memory.
    void readRows(const PngHeader& header) {
        const std::size_t keep = reduce_ ? 1 : static_cast<std::size_t>(header.height);
        samples_.resize(rowBytes_ * keep);
        for (int y = 0; y < header.height; ++y) {
            png_bytep row = samples_.data() + (reduce_ ? 0 : y * rowBytes_);
            png_read_row(png_, row, nullptr);
            if (reduce_)
                reduce_->addRow(row);
        }
    }

    // The last of Adam7's passes needed for width x height: the first whose pixels so far
    // number twice that on each side, so that the reduction still averages, or all of them.
    static int lastPassFor(const PngHeader& header, int width, int height) {
        for (int pass = 0; pass + 1 < kPasses; ++pass) {
            const auto [columns, rows] = kPassStrides[pass];
            const int across = (header.width + columns - 1) / columns;
            const int down = (header.height + rows - 1) / rows;
            if (across >= std::min(2 * width, header.width) &&
                down >= std::min(2 * height, header.height))
                return pass;
        }
        return kPasses - 1;
    }

    // The pixels of the passes up to the one needed, put together on their common grid; the
    // rest of the file is never inflated.
    void readPasses(const PngHeader& header, int width, int height) {
        const int last = lastPassFor(header, width, height);
        const auto [columns, rows] = kPassStrides[last];
        const int across = (header.width + columns - 1) / columns;
        const int down = (header.height + rows - 1) / rows;
        const std::size_t gridRowBytes = static_cast<std::size_t>(across) * channels_;
        if (gridRowBytes > kMaxInterlacedBytes / static_cast<std::size_t>(down))
            png_error(png_, "an interlaced picture this large cannot be drawn");
        samples_.resize(gridRowBytes * down);
        row_.resize(rowBytes_);
        for (int pass = 0; pass <= last; ++pass) {
            const png_uint_32 passColumns = PNG_PASS_COLS(header.width, pass);
            const png_uint_32 passRows = PNG_PASS_ROWS(header.height, pass);
            if (passColumns == 0 || passRows == 0)
                continue; // libpng skips an empty pass
            for (png_uint_32 r = 0; r < passRows; ++r) {
                png_read_row(png_, row_.data(), nullptr);
                const std::size_t y =
                    (PNG_PASS_START_ROW(pass) + (r << PNG_PASS_ROW_SHIFT(pass))) / rows;
                for (png_uint_32 i = 0; i < passColumns; ++i) {
                    const std::size_t x =
                        (PNG_PASS_START_COL(pass) + (i << PNG_PASS_COL_SHIFT(pass))) / columns;
                    std::memcpy(&samples_[y * gridRowBytes + x * channels_],
                                &row_[static_cast<std::size_t>(i) * channels_], channels_);
                }
            }
        }
        if (across != width || down != height) {
            reduce_.emplace(across, down, channels_, width, height);
            for (int y = 0; y < down; ++y)
                reduce_->addRow(&samples_[y * gridRowBytes]);
        }
    }

    // Splits interleaved RGBA samples into RGB and an alpha plane; a wholly opaque image
    // keeps no alpha, so that it needs no soft mask in the PDF.
    void finish(int width, int height, RasterImage& out) {
        if (reduce_) {
            out = reduce_->finish();
            return;
        }
        out.width = width;
        out.height = height;
        if (channels_ == 3) {
            out.rgb = std::move(samples_);
            return;
        }
        const std::size_t pixels = samples_.size() / 4;
        out.rgb.resize(pixels * 3);
        out.alpha.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i) {
            std::memcpy(&out.rgb[i * 3], &samples_[i * 4], 3);
            out.alpha[i] = samples_[i * 4 + 3];
        }
        if (std::all_of(out.alpha.begin(), out.alpha.end(),
                        [](std::uint8_t a) { return a == 255; }))
            out.alpha.clear();
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    char message_[256] = {};
    int channels_ = 0;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> samples_;
    std::vector<std::uint8_t> row_;
    std::optional<AreaDownscaler> reduce_;
};

[[noreturn]] void fail(const PngReader& reader) {
    throw ImageError(std::string("PNG image cannot be decoded: ") + reader.message());
}

} // namespace

PngHeader readPngHeader(std::span<const std::uint8_t> bytes) {
    checkHeaderChunk(bytes);
    PngHeader header;
    PngReader reader(bytes);
    if (!reader.readHeader(header))
        fail(reader);
    return header;
}

void checkPngHeader(std::span<const std::uint8_t> first) {
    checkHeaderChunk(first);
    constexpr std::size_t kWidthAt = 16;
    if (first.size() < kWidthAt + 13 || std::memcmp(&first[12], "IHDR", 4) != 0)
        return;
    const std::uint32_t width = bigEndian32(&first[kWidthAt]);
    const std::uint32_t height = bigEndian32(&first[kWidthAt + 4]);
    checkDeclaredSize(width, height, kMaxPngPixels);
    checkPixelBytes(width, height, first[kWidthAt + 8] * channelsOf(first[kWidthAt + 9]),
                    first[kWidthAt + 12] != PNG_INTERLACE_NONE);
}

RasterImage decodePng(std::span<const std::uint8_t> bytes, int width, int height) {
    checkHeaderChunk(bytes);
    RasterImage out;
    PngReader reader(bytes);
    if (!reader.decode(width, height, out))
        fail(reader);
    return out;
}

} // namespace corvanta
