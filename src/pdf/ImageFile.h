#pragma once

#include "common/Platform.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace corvanta {

// A branding picture's file opened for reading. Only a regular file within the size limit is
// opened at all, so that a pipe, a device or a file of gigabytes is refused before anything
// is read from it; the header is read and checked before the rest of the file.
class ImageFile {
public:
    // A phone photo of 200 megapixels is a few tens of megabytes.
    static constexpr std::uintmax_t kMaxBytes = std::uintmax_t{64} << 20;
    // Enough for the header of every ordinary PNG or JPEG file.
    static constexpr std::size_t kHeaderBytes = std::size_t{64} << 10;

    // Throws ImageError when the path names no regular file, or one beyond the limit.
    explicit ImageFile(const std::filesystem::path& path);

    // The size the system reported when it was opened.
    std::uintmax_t size() const { return size_; }

    // The whole content. The header is checked first (RasterImage::checkHeader), from the
    // first bytes alone. A file that grew since it was opened is read on, up to the limit.
    // Throws ImageError.
    std::vector<std::uint8_t> readAll();

private:
    // Appends up to count bytes; how many there were.
    std::size_t append(std::vector<std::uint8_t>& bytes, std::size_t count);

    std::filesystem::path path_;
    platform::UniqueFile file_;
    std::uintmax_t size_ = 0;
};

} // namespace corvanta
