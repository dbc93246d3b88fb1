/*
 * Reads a picture file into memory under a size limit. The constructor opens the file and refuses
 * one whose size is already over the limit; readAll then has the first bytes checked before it
 * reads the rest, so a refused header costs little reading.
 */
#include "pdf/ImageFile.h"

#include "pdf/RasterImage.h"

#include "common/PathText.h"
#include "common/Platform.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace corvanta {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Rounds up: 1048577 bytes, one more than a whole megabyte, give 2 MB.
std::string megabytes(std::uintmax_t bytes) {
    return std::to_string((bytes + (std::uintmax_t{1} << 20) - 1) >> 20) + " MB";
}

[[noreturn]] void tooLarge(std::uintmax_t bytes) {
    throw ImageError("The image file holds " + megabytes(bytes) + ", more than the " +
                     megabytes(ImageFile::kMaxBytes) + " drawn at most");
}

} // namespace

ImageFile::ImageFile(const std::filesystem::path& path)
    : path_(path)
    , file_(platform::openRegularFile(path)) {
    if (!file_) {
        if (errno == EINVAL)
            throw ImageError("Image file is not a regular file: " + utf8Text(path));
        throw ImageError("Image file cannot be opened: " + utf8Text(path));
    }
    std::error_code noSize;
    size_ = std::filesystem::file_size(path, noSize);
    if (noSize)
        throw ImageError("Image file cannot be read: " + utf8Text(path));
    if (size_ > kMaxBytes)
        tooLarge(size_);
}

std::size_t ImageFile::append(std::vector<std::uint8_t>& bytes, std::size_t count) {
    const std::size_t before = bytes.size();
    bytes.resize(before + count);
    const std::size_t got = std::fread(bytes.data() + before, 1, count, file_.get());
    // Cut back to what arrived, so that a short read leaves no zero padding in the picture.
    bytes.resize(before + got);
    if (std::ferror(file_.get()))
        throw ImageError("Image file cannot be read: " + utf8Text(path_));
    return got;
}

std::vector<std::uint8_t> ImageFile::readAll() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size_));
    append(bytes, kHeaderBytes);
    RasterImage::checkHeader(bytes, path_);
    if (size_ > bytes.size())
        append(bytes, static_cast<std::size_t>(size_) - bytes.size());
    // The file may have grown since its size was taken, so reading goes on until nothing more
    // comes, with the limit checked after each chunk.
    while (append(bytes, kChunkBytes) > 0) {
        if (bytes.size() > kMaxBytes)
            tooLarge(bytes.size());
    }
    return bytes;
}

} // namespace corvanta
