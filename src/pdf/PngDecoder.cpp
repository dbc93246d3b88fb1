#include "pdf/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <string>

namespace corvanta {

namespace {

// Frees libpng's state however the decoding ends.
class PngImageGuard {
public:
    explicit PngImageGuard(png_image& image)
        : image_(image) {}
    ~PngImageGuard() { png_image_free(&image_); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;

private:
    png_image& image_;
};

[[noreturn]] void fail(const png_image& image) {
    throw ImageError(std::string("PNG image cannot be decoded: ") + image.message);
}

// Splits interleaved RGBA samples into RGB and an alpha plane; a wholly opaque image keeps
// no alpha, so that it needs no soft mask in the PDF.
void splitAlpha(const std::vector<std::uint8_t>& rgba, RasterImage& out) {
    const std::size_t pixels = rgba.size() / 4;
    out.rgb.resize(pixels * 3);
    out.alpha.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        out.rgb[i * 3] = rgba[i * 4];
        out.rgb[i * 3 + 1] = rgba[i * 4 + 1];
        out.rgb[i * 3 + 2] = rgba[i * 4 + 2];
        out.alpha[i] = rgba[i * 4 + 3];
    }
    if (std::all_of(out.alpha.begin(), out.alpha.end(), [](std::uint8_t a) { return a == 255; }))
        out.alpha.clear();
}

} // namespace

RasterImage decodePng(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngImageGuard guard(image);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        fail(image);

    const bool transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = transparent ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<std::uint8_t> samples(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr))
        fail(image);

    RasterImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    if (transparent)
        splitAlpha(samples, out);
    else
        out.rgb = std::move(samples);
    return out;
}

} // namespace corvanta
