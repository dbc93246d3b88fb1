/*
 * Keeps print-ready pictures on disk, each in a file named after a hash of the original's bytes
 * and laid out as a fixed header, the colour stream and the alpha stream. A lookup goes from hash
 * to path, to a size-limited read, to a parse that checks the header and a checksum; failing the
 * read or the parse gives no picture rather than an error. Storing serialises the picture into a
 * temporary file and commits it last. The store holds no state but its folder, so what one call
 * keeps reaches another through the disk alone.
 */
#include "pdf/PreparedImageStore.h"

#include "pdf/BrandingImages.h"
#include "pdf/ImageFile.h"
#include "pdf/RasterImage.h"

#include "common/Platform.h"
#include "common/TemporaryFile.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace corvanta {

namespace {

// Names the layout below and the way pictures are prepared (boxes, resolution, quality):
// changed with either, it has every older copy prepared again.
constexpr std::array<char, 8> kMagic = {'C', 'V', 'P', 'R', 'I', 'N', 'T', '1'};
// Magic, width, height, components, encoding, colour length, alpha length and checksum: 38 bytes
// in all. It must change together with serialised and parsed, because parsed takes whatever
// follows these bytes as the two streams.
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 4 + 1 + 1 + 8 + 8 + 4;
// A prepared picture is at most a few hundred pixels a side.
constexpr std::uintmax_t kMaxCopyBytes = std::uintmax_t{32} << 20;

// A 32-byte digest becomes 64 lowercase characters, high half of each byte first: 0x3A gives "3a".
std::string sha256Hex(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Colour then alpha run through one CRC, in the order they have in the file. The header is not
// covered; parsed holds its numbers against ranges and the file's length instead.
std::uint32_t checksumOf(const PreparedImage& image) {
    uLong crc = crc32(0, nullptr, 0);
    // A null buffer would start the checksum afresh: an empty plane adds nothing.
    for (const std::vector<std::uint8_t>* plane : {&image.colour, &image.alpha}) {
        if (!plane->empty())
            crc = crc32_z(crc, plane->data(), plane->size());
    }
    return static_cast<std::uint32_t>(crc);
}

// Little-endian numbers, whatever the machine.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Moves the caller's pointer on, so calls must follow the order of the puts. It checks no bounds:
// the caller makes sure the bytes are there. The bytes 2C 01 00 00 read as 0x2C + (0x01 << 8) =
// 300.
std::uint64_t get(const std::uint8_t*& at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t{*at++} << (8 * i);
    return value;
}

std::vector<std::uint8_t> serialised(const PreparedImage& image) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    put(out, static_cast<std::uint32_t>(image.width), 4);
    put(out, static_cast<std::uint32_t>(image.height), 4);
    put(out, static_cast<std::uint8_t>(image.components), 1);
    // Written as an explicit 1 or 0, not as the enum's own value, so reordering Encoding leaves
    // kept copies readable.
    put(out, image.encoding == PreparedImage::Encoding::Dct ? 1 : 0, 1);
    put(out, image.colour.size(), 8);
    put(out, image.alpha.size(), 8);
    put(out, checksumOf(image), 4);
    out.insert(out.end(), image.colour.begin(), image.colour.end());
    out.insert(out.end(), image.alpha.begin(), image.alpha.end());
    return out;
}

std::optional<PreparedImage> parsed(const std::vector<std::uint8_t>& bytes) {
    // The length test comes first: it keeps the header reads below inside the buffer and the
    // payload subtraction from wrapping below zero.
    if (bytes.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return std::nullopt;
    const std::uint8_t* at = bytes.data() + kMagic.size();
    PreparedImage image;
    image.width = static_cast<int>(get(at, 4));
    image.height = static_cast<int>(get(at, 4));
    image.components = static_cast<int>(get(at, 1));
    const std::uint64_t encoding = get(at, 1);
    const std::uint64_t colourBytes = get(at, 8);
    const std::uint64_t alphaBytes = get(at, 8);
    const auto checksum = static_cast<std::uint32_t>(get(at, 4));
    const std::uint64_t payload = bytes.size() - kHeaderBytes;
    // The lengths come from the file and may be anything. Colour is held against the payload
    // before it is subtracted, and the two are never added, so no huge value can wrap round and
    // pass. A file of 1038 bytes has a payload of 1000: with 700 bytes of colour, alpha must be
    // exactly 300.
    if (image.width <= 0 || image.height <= 0 || (image.components != 1 && image.components != 3) ||
        encoding > 1 || colourBytes == 0 || colourBytes > payload ||
        alphaBytes != payload - colourBytes)
        return std::nullopt;
    image.encoding = encoding == 1 ? PreparedImage::Encoding::Dct : PreparedImage::Encoding::Flate;
    // The reads above have moved the pointer past the header, to the first colour byte.
    image.colour.assign(at, at + colourBytes);
    image.alpha.assign(at + colourBytes, bytes.data() + bytes.size());
    if (checksumOf(image) != checksum)
        return std::nullopt;
    return image;
}

// The file's bytes; nothing when it is missing, no regular file, too large or unreadable.
std::optional<std::vector<std::uint8_t>> readCopy(const std::filesystem::path& file) {
    const platform::UniqueFile in = platform::openRegularFile(file);
    std::error_code noSize;
    const std::uintmax_t size = in ? std::filesystem::file_size(file, noSize) : 0;
    // The limit is applied before the buffer is allocated. An empty file passes here and is
    // refused by parsed as shorter than a header.
    if (!in || noSize || size > kMaxCopyBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size())
        return std::nullopt;
    return bytes;
}

} // namespace

PreparedImageStore::PreparedImageStore(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

std::filesystem::path PreparedImageStore::pathFor(std::span<const std::uint8_t> original) const {
    return folder_ / ("prepared-" + sha256Hex(original) + ".pdfimage");
}

std::optional<PreparedImage>
PreparedImageStore::find(std::span<const std::uint8_t> original) const {
    return findAt(pathFor(original));
}

void PreparedImageStore::keep(std::span<const std::uint8_t> original,
                              const PreparedImage& image) const {
    keepAt(pathFor(original), image);
}

PreparedImage PreparedImageStore::load(std::span<const std::uint8_t> original,
                                       const std::filesystem::path& name) const {
    // Hashing runs over the whole original, so the path is worked out once and serves both the
    // lookup and the storing.
    const std::filesystem::path copy = pathFor(original);
    if (std::optional<PreparedImage> kept = findAt(copy))
        return std::move(*kept);
    PreparedImage image = PreparedImage::prepare(original, name, BrandingImages::kAllBoxes);
    // Only the storing is guarded: what prepare throws reaches the caller, and so does
    // std::bad_alloc, which is no std::runtime_error.
    try {
        keepAt(copy, image);
    } catch (const std::runtime_error&) {
        // A read-only data folder still prints; the picture is prepared again next time.
    }
    return image;
}

std::optional<PreparedImage> PreparedImageStore::findAt(const std::filesystem::path& copy) {
    const std::optional<std::vector<std::uint8_t>> bytes = readCopy(copy);
    return bytes ? parsed(*bytes) : std::nullopt;
}

void PreparedImageStore::keepAt(const std::filesystem::path& copy, const PreparedImage& image) {
    std::error_code ignored; // creating the file tells what is wrong
    std::filesystem::create_directories(copy.parent_path(), ignored);
    // An exception while serialising or writing leaves before commit is reached.
    TemporaryFile file(copy);
    file.write(serialised(image));
    file.commit();
}

std::optional<std::filesystem::path> prepareBrandingImage(const std::filesystem::path& original,
                                                          const std::filesystem::path& assetsDir) {
    // Read once, so that the copy's name and its picture come from the same bytes even if the file
    // changes meanwhile.
    const std::vector<std::uint8_t> content = RasterImage::readFile(original);
    const PreparedImageStore store(assetsDir);
    // A damaged copy counts as none here, so it is prepared again and its path returned as newly
    // made. Unlike load, a failure to keep the copy is passed on to the caller.
    if (store.find(content))
        return std::nullopt;
    store.keep(content, PreparedImage::prepare(content, original, BrandingImages::kAllBoxes));
    return store.pathFor(content);
}

} // namespace corvanta
