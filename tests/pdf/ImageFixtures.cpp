/*
 * Builds PNG and JPEG files in memory, so that tests can set pixels, bit depths and header fields
 * exactly. A PNG is put together by hand: the sample function fills the scanlines, pass by pass
 * when interlaced, and these are compressed and wrapped in chunks. A JPEG goes through libjpeg.
 * The functions that alter a file take it by value and return the changed copy, so calls can be
 * nested. They find their place by fixed offsets or marker bytes and expect files laid out like
 * the ones built here.
 */
#include "ImageFixtures.h"

#include "support/FileContents.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace corvanta::testing {

namespace {

// Samples per pixel. A palette pixel is a single index, so it counts like grey.
int channelsOf(PngSpec::ColourType type) {
    switch (type) {
    case PngSpec::Grey:
    case PngSpec::Palette:
        return 1;
    case PngSpec::GreyAlpha:
        return 2;
    case PngSpec::Rgb:
        return 3;
    case PngSpec::Rgba:
        return 4;
    }
    return 0;
}

// PNG stores its numbers with the highest byte first: 600 becomes 00 00 02 58.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // Type and data are joined because the CRC covers both, while the length before them counts
    // the data alone. The type has to have four characters.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0, body.data(), body.size())));
}

// One filtered scanline (filter type 0) of the pixels x = x0, x0 + dx, ... in row y.
void putScanline(std::vector<std::uint8_t>& raw, const PngSpec& picture, int y, int x0, int dx) {
    raw.push_back(0);
    const int channels = channelsOf(picture.colourType);
    unsigned bits = 0;
    int filled = 0;
    for (int x = x0; x < picture.width; x += dx) {
        for (int c = 0; c < channels; ++c) {
            const unsigned value = picture.sample(x, y, c);
            if (picture.bitDepth == 16) {
                raw.push_back(static_cast<std::uint8_t>(value >> 8));
                raw.push_back(static_cast<std::uint8_t>(value));
                continue;
            }
            // Samples fill a byte from its high end: at depth 4, 0xA and then 0x3 give 0xA3. The
            // value is not masked, so one too large for the depth would spill into the samples
            // before it.
            bits = (bits << picture.bitDepth) | value;
            filled += picture.bitDepth;
            if (filled == 8) {
                raw.push_back(static_cast<std::uint8_t>(bits));
                bits = 0;
                filled = 0;
            }
        }
    }
    // Each row ends on a whole byte, with the samples at the high end: three 1-bit samples 101 are
    // shifted by 5 to 10100000.
    if (filled > 0)
        raw.push_back(static_cast<std::uint8_t>(bits << (8 - filled)));
}

struct Pass {
    int x0, y0, dx, dy;
};

std::vector<std::uint8_t> rawImageData(const PngSpec& picture) {
    // Start and step of each Adam7 pass. In an 8 x 8 picture they cover 1, 1, 2, 4, 8, 16 and 32
    // pixels, which makes each of the 64 exactly once.
    static constexpr std::array<Pass, 7> adam7 = {{{0, 0, 8, 8},
                                                   {4, 0, 8, 8},
                                                   {0, 4, 4, 8},
                                                   {2, 0, 4, 4},
                                                   {0, 2, 2, 4},
                                                   {1, 0, 2, 2},
                                                   {0, 1, 1, 2}}};
    static constexpr std::array<Pass, 1> progressive = {{{0, 0, 1, 1}}};
    std::vector<std::uint8_t> raw;
    const auto emit = [&](const auto& passes) {
        int written = 0;
        for (const Pass& pass : passes) {
            // Ends the image data early after passesWritten passes, empty ones included. A number
            // that is not reached, such as a negative one, writes them all.
            if (written++ == picture.passesWritten)
                break;
            // At a width of 4 the second pass starts at x = 4 and has no pixels, yet putScanline
            // would still add a filter byte for each row.
            if (pass.x0 >= picture.width)
                continue; // an empty pass has no scanlines at all
            for (int y = pass.y0; y < picture.height; y += pass.dy)
                putScanline(raw, picture, y, pass.x0, pass.dx);
        }
    };
    if (picture.interlaced)
        emit(adam7);
    else
        emit(progressive);
    return raw;
}

} // namespace

std::vector<std::uint8_t> encodePng(const PngSpec& picture) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(picture.width));
    putBigEndian(header, static_cast<std::uint32_t>(picture.height));
    header.push_back(static_cast<std::uint8_t>(picture.bitDepth));
    header.push_back(static_cast<std::uint8_t>(picture.colourType));
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filtering
    header.push_back(picture.interlaced ? 1 : 0);
    putChunk(out, "IHDR", header);
    // PNG requires the palette before tRNS and both before the image data.
    if (!picture.palette.empty())
        putChunk(out, "PLTE", picture.palette);
    if (!picture.trns.empty())
        putChunk(out, "tRNS", picture.trns);
    for (const auto& [type, data] : picture.extraChunks)
        putChunk(out, type.c_str(), data);

    const std::vector<std::uint8_t> raw = rawImageData(picture);
    // Goes into compress() as the room available and comes back as the bytes used, to which packed
    // is then cut.
    uLongf size = compressBound(raw.size());
    std::vector<std::uint8_t> packed(size);
    if (compress(packed.data(), &size, raw.data(), raw.size()) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    packed.resize(size);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> encodeJpeg(const JpegRecipe& picture) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the compressor is created. The standard one ends
    // the process on a fatal error instead of throwing.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // Null and 0 make libjpeg allocate the buffer itself and enlarge it as needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    // Both tables are indexed by picture.colour, so their entries have to stay in step with its
    // values.
    static constexpr int components[] = {1, 3, 4};
    static constexpr J_COLOR_SPACE spaces[] = {JCS_GRAYSCALE, JCS_RGB, JCS_CMYK};
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = components[picture.colour];
    cinfo.in_color_space = spaces[picture.colour];
    // Reads the input colour space, so that must be set first; it also resets the settings that
    // the calls below change.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (picture.progressive)
        jpeg_simple_progression(&cinfo);
    std::vector<jpeg_scan_info> scans;
    if (picture.scanPerCoefficient) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            // Each coefficient gets two scans per component: first all but its lowest bit (0, 1),
            // then that bit (1, 0). That makes 2 * 64 = 128 scans per component.
            for (const int refine : {0, 1}) {
                for (int k = 0; k < DCTSIZE2; ++k)
                    scans.push_back({1, {c, 0, 0, 0}, k, k, refine, 1 - refine});
            }
        }
        // libjpeg keeps only the pointer, so scans has to live until compression is finished.
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);

    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * cinfo.input_components);
    // jpeg_write_scanlines advances next_scanline, which moves the loop on.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < cinfo.input_components; ++c)
                row[x * cinfo.input_components + c] = static_cast<JSAMPLE>(picture.sample(x, y, c));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Buffer and size are final only after this call, so the bytes are copied out below it.
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor leaves the memory from jpeg_mem_dest to the caller.
    std::free(buffer);
    return bytes;
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    writeFile(file, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, int orientation,
                                              bool bigEndian, std::uint32_t count) {
    // A TIFF structure with one directory of one entry: tag 0x0112, type SHORT, count 1.
    const auto u16 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        const std::uint8_t high = static_cast<std::uint8_t>(v >> 8);
        const std::uint8_t low = static_cast<std::uint8_t>(v);
        out.insert(out.end(), bigEndian ? std::initializer_list<std::uint8_t>{high, low}
                                        : std::initializer_list<std::uint8_t>{low, high});
    };
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M', 0, 42}
                                      : std::initializer_list<std::uint8_t>{'I', 'I', 42, 0});
    // A 32-bit value is written as two halves, whose order also depends on the byte order. The
    // offset counts from the byte order mark, not from "Exif".
    u16(exif, bigEndian ? 0 : 8); // offset of the directory: 8, as 32 bits
    u16(exif, bigEndian ? 8 : 0);
    u16(exif, 1);
    u16(exif, 0x0112);
    u16(exif, 3);
    u16(exif, bigEndian ? count >> 16 : count & 0xFFFF); // count, as 32 bits
    u16(exif, bigEndian ? count & 0xFFFF : count >> 16);
    // A SHORT fills the first two bytes of the four-byte value field in either byte order; the
    // zero after it fills the rest.
    u16(exif, static_cast<unsigned>(orientation));
    u16(exif, 0);
    u16(exif, 0); // no next directory
    u16(exif, 0);
    return withApp1(std::move(jpeg), exif);
}

std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg,
                                   const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> marker = {0xFF, 0xE1};
    // The length counts its own two bytes but not the marker, so a payload of at most 65533 bytes
    // fits in the 16 bits.
    const auto length = static_cast<unsigned>(payload.size() + 2);
    marker.push_back(static_cast<std::uint8_t>(length >> 8));
    marker.push_back(static_cast<std::uint8_t>(length));
    marker.insert(marker.end(), payload.begin(), payload.end());
    // Directly after the two-byte start marker, so the segment added last comes first in the file.
    jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
    return jpeg;
}

std::vector<std::uint8_t> withSecondFrameHeader(std::vector<std::uint8_t> jpeg) {
    for (std::size_t at = 2; at + 4 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            // The length leaves out the marker, so the segment takes 2 + length bytes: for one
            // component, 2 + 11 = 13.
            const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
            const std::vector<std::uint8_t> frame(jpeg.begin() + static_cast<long>(at),
                                                  jpeg.begin() +
                                                      static_cast<long>(at + 2 + length));
            // In front of the two-byte end marker. The frame is a copy because inserting can move
            // the vector's own bytes.
            jpeg.insert(jpeg.end() - 2, frame.begin(), frame.end());
            return jpeg;
        }
    }
    throw std::runtime_error("no frame header");
}

std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> file, std::uint32_t width,
                                        std::uint32_t height) {
    // Overwrites in place, highest byte first: 20000 in two bytes is 4E 20. at() throws if the
    // file is too short.
    const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    };
    if (file.at(0) == 0x89) {
        // IHDR is the first chunk: its width and height, then its CRC over type and content.
        put(16, width, 4);
        put(20, height, 4);
        // Covers the 17 bytes from 12 on, four of type and 13 of content. It has to follow both
        // changes, or a reader would reject the chunk before looking at the size.
        put(29, static_cast<std::uint32_t>(crc32(0, &file[12], 17)), 4);
        return file;
    }
    for (std::size_t at = 2; at + 9 < file.size(); ++at) {
        // Baseline or progressive frame header: precision, then height and width.
        if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC2)) {
            // Marker, length and precision take five bytes. Both fields have 16 bits, so a size
            // above 65535 would lose its upper part.
            put(at + 5, height, 2);
            put(at + 7, width, 2);
            return file;
        }
    }
    throw std::runtime_error("no frame header");
}

std::vector<std::uint8_t> solidPng(int width, int height, std::uint8_t r, std::uint8_t g,
                                   std::uint8_t b) {
    PngSpec picture;
    picture.width = width;
    picture.height = height;
    const std::array<std::uint8_t, 3> colour = {r, g, b};
    // There are three entries, so this relies on the default colour type asking for no more than
    // three channels.
    picture.sample = [colour](int, int, int c) {
        return static_cast<unsigned>(colour[c]);
    };
    return encodePng(picture);
}

} // namespace corvanta::testing
