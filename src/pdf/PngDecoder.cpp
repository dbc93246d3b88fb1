#include "pdf/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace corvanta {

namespace {

// Splits interleaved RGBA samples into RGB and an alpha plane; a wholly opaque image keeps
// no alpha, so that it needs no soft mask in the PDF.
void splitAlpha(const std::vector<std::uint8_t>& rgba, RasterImage& out) {
    const std::size_t pixels = rgba.size() / 4;
    out.rgb.resize(pixels * 3);
    out.alpha.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(&out.rgb[i * 3], &rgba[i * 4], 3);
        out.alpha[i] = rgba[i * 4 + 3];
    }
    if (std::all_of(out.alpha.begin(), out.alpha.end(), [](std::uint8_t a) { return a == 255; }))
        out.alpha.clear();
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

    // False, with message() set, when libpng gave up. Nothing with a destructor may live in
    // this frame: libpng leaves it by longjmp.
    bool decode(RasterImage& out) {
        if (!png_ || !info_) {
            std::snprintf(message_, sizeof message_, "out of memory");
            return false;
        }
        if (setjmp(png_jmpbuf(png_)))
            return false;
        png_set_read_fn(png_, this, readBytes);
        png_read_info(png_, info_);
        // Palettes, low bit depths and tRNS become 8-bit RGB(A) with alpha kept.
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        readRows(out);
        png_read_end(png_, nullptr);
        return true;
    }

    const char* message() const { return message_; }
    int channels() const { return channels_; }
    const std::vector<std::uint8_t>& samples() const { return samples_; }

private:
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

    void readRows(RasterImage& out) {
        out.width = static_cast<int>(png_get_image_width(png_, info_));
        out.height = static_cast<int>(png_get_image_height(png_, info_));
        channels_ = png_get_channels(png_, info_);
        const std::size_t rowBytes = png_get_rowbytes(png_, info_);
        samples_.resize(rowBytes * out.height);
        rows_.resize(out.height);
        for (int y = 0; y < out.height; ++y)
            rows_[y] = samples_.data() + y * rowBytes;
        png_read_image(png_, rows_.data());
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    char message_[256] = {};
    int channels_ = 0;
    std::vector<std::uint8_t> samples_;
    std::vector<png_bytep> rows_;
};

} // namespace

RasterImage decodePng(std::span<const std::uint8_t> bytes) {
    RasterImage out;
    PngReader reader(bytes);
    if (!reader.decode(out))
        throw ImageError(std::string("PNG image cannot be decoded: ") + reader.message());
    if (reader.channels() == 4)
        splitAlpha(reader.samples(), out);
    else
        out.rgb = reader.samples();
    return out;
}

} // namespace corvanta
