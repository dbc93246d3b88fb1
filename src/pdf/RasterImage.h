#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanta {

// A decoding failure, carrying the decoder's own message.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded picture: 8-bit RGB samples row by row, and an 8-bit alpha plane when the file
// has transparency (empty when every pixel is opaque).
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;

    bool hasAlpha() const { return !alpha.empty(); }

    // Reads a PNG or JPEG file, recognised by its signature rather than its name.
    // Throws ImageError.
    static RasterImage load(const std::filesystem::path& file);
    // The same from the file's bytes already read; the name only goes into messages.
    static RasterImage decode(std::span<const std::uint8_t> bytes,
                              const std::filesystem::path& file);
    // The whole file's bytes. Throws ImageError.
    static std::vector<std::uint8_t> readFile(const std::filesystem::path& file);
};

} // namespace corvanta
