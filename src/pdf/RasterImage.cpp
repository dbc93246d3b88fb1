#include "pdf/RasterImage.h"

#include "pdf/JpegDecoder.h"
#include "pdf/PngDecoder.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace corvanta {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ImageError("Image file cannot be opened: " + file.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        throw ImageError("Image file cannot be read: " + file.string());
    return bytes;
}

template <std::size_t N>
bool startsWith(const std::vector<std::uint8_t>& bytes, const std::array<std::uint8_t, N>& prefix) {
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

RasterImage RasterImage::load(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = readWholeFile(file);
    if (startsWith(bytes, kPngSignature))
        return decodePng(bytes);
    if (startsWith(bytes, kJpegSignature))
        return decodeJpeg(bytes);
    throw ImageError("Not a PNG or JPEG image: " + file.string());
}

} // namespace corvanta
