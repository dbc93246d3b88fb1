#include "pdf/RasterImage.h"

#include "pdf/JpegDecoder.h"
#include "pdf/PngDecoder.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

namespace corvanta {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
    return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

std::vector<std::uint8_t> RasterImage::readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ImageError("Image file cannot be opened: " + file.string());
    std::vector<std::uint8_t> bytes;
    // The size only reserves room: reading goes on to the end, for files that report none.
    std::error_code noSize;
    const std::uintmax_t expected = std::filesystem::file_size(file, noSize);
    if (!noSize)
        bytes.reserve(static_cast<std::size_t>(expected));
    std::array<char, std::size_t{64} * 1024> chunk;
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
    if (in.bad())
        throw ImageError("Image file cannot be read: " + file.string());
    return bytes;
}

RasterImage RasterImage::decode(std::span<const std::uint8_t> bytes,
                                const std::filesystem::path& file) {
    if (startsWith(bytes, kPngSignature))
        return decodePng(bytes);
    if (startsWith(bytes, kJpegSignature))
        return decodeJpeg(bytes);
    throw ImageError("Not a PNG or JPEG image: " + file.string());
}

RasterImage RasterImage::load(const std::filesystem::path& file) {
    return decode(readFile(file), file);
}

} // namespace corvanta
