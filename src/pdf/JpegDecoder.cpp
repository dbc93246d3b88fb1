#include "pdf/JpegDecoder.h"

#include "pdf/AreaDownscaler.h"
#include "pdf/ImageOrientation.h"
#include "pdf/JpegErrors.h"

#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace corvanta {

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
// A progressive or multi-scan file is held whole as DCT coefficients while it is decoded,
// whatever the scale it is decoded at: 128 bytes per 8 x 8 block of each component. This
// much (a 66-megapixel colour photo) decodes in under a second.
constexpr std::uint64_t kMaxCoefficientBytes = std::uint64_t{192} << 20;
// Room beyond the coefficients for libjpeg's own tables and rows; more makes it fail.
constexpr std::uint64_t kMaxDecoderBytes = kMaxCoefficientBytes + (std::uint64_t{16} << 20);
// Each scan of a progressive file goes over the whole picture again; encoders write about
// ten, and a file of thousands would take minutes.
constexpr int kMaxScans = 100;
constexpr unsigned kMaxMarkerLength = 0xFFFF;
// libjpeg scales by scale_num / 8.
constexpr unsigned kScaleDenominator = 8;

std::uint8_t scale(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>(a * b / 255);
}

// Converts one decoded scanline of the given component count to RGB.
void convertRow(const JSAMPLE* in, int components, bool invertedCmyk, std::uint8_t* out,
                int width) {
    for (int x = 0; x < width; ++x, in += components, out += 3) {
        if (components == 1) {
            out[0] = out[1] = out[2] = in[0];
        } else if (components == 3) {
            std::memcpy(out, in, 3);
        } else {
            // Adobe writes CMYK inverted: the samples are already 255 - ink.
            const unsigned k = invertedCmyk ? in[3] : 255u - in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = scale(invertedCmyk ? in[c] : 255u - in[c], k);
        }
    }
}

J_COLOR_SPACE outputSpaceFor(J_COLOR_SPACE stored) {
    switch (stored) {
    case JCS_GRAYSCALE:
        return JCS_GRAYSCALE;
    case JCS_CMYK:
    case JCS_YCCK:
        return JCS_CMYK;
    default:
        return JCS_RGB;
    }
}

// Owns the decompressor and everything that must outlive a longjmp out of libjpeg. Each
// public operation reads the file from its start.
class JpegReader {
public:
    explicit JpegReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes) {
        cinfo_.err = errors_.install();
        progress_.progress_monitor = countScans;
    }
    ~JpegReader() { jpeg_destroy_decompress(&cinfo_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // False, with message() set, when libjpeg gave up.
    bool readHeader(JpegHeader& header) {
        if (setjmp(errors_.jump))
            return false;
        start();
        header = describe();
        return true;
    }

    bool decode(int width, int height, RasterImage& out) {
        if (setjmp(errors_.jump))
            return false;
        start();
        describe();
        cinfo_.out_color_space = outputSpaceFor(cinfo_.jpeg_color_space);
        chooseScale(width, height);
        jpeg_start_decompress(&cinfo_);
        readPixels(width, height, out);
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

    // Decodes every scan at the smallest scale, which costs a fraction of the full picture
    // but still reads all of the coded data. length: up to and including the end marker.
    bool verify(bool& clean, std::size_t& length) {
        if (setjmp(errors_.jump))
            return false;
        start();
        describe();
        cinfo_.scale_num = 1;
        cinfo_.scale_denom = kScaleDenominator;
        jpeg_start_decompress(&cinfo_);
        row_.resize(static_cast<std::size_t>(cinfo_.output_width) * cinfo_.output_components);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW rows[] = {row_.data()};
            jpeg_read_scanlines(&cinfo_, rows, 1);
        }
        jpeg_finish_decompress(&cinfo_);
        // A warning means libjpeg made up for damaged or missing data: other readers may not.
        clean = errors_.base.num_warnings == 0;
        length = bytes_.size() - cinfo_.src->bytes_in_buffer;
        return true;
    }

    const char* message() const { return errors_.message; }
    bool outOfMemory() const { return errors_.base.msg_code == JERR_OUT_OF_MEMORY; }

private:
    void start() {
        jpeg_create_decompress(&cinfo_);
        // Set here: creating the decompressor clears everything but its error handling.
        cinfo_.mem->max_memory_to_use = static_cast<long>(kMaxDecoderBytes);
        cinfo_.progress = &progress_;
        jpeg_mem_src(&cinfo_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
        jpeg_save_markers(&cinfo_, kExifMarker, kMaxMarkerLength);
        jpeg_read_header(&cinfo_, TRUE);
    }

    // Throws ImageError for a size beyond the limit: before anything is allocated for it.
    JpegHeader describe() {
        JpegHeader header;
        header.width = static_cast<int>(cinfo_.image_width);
        header.height = static_cast<int>(cinfo_.image_height);
        checkDeclaredSize(cinfo_.image_width, cinfo_.image_height, kMaxJpegPixels);
        checkCoefficientBytes();
        // APP1 also carries XMP and others; the first that is EXIF counts.
        for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m; m = m->next) {
            const std::span<const std::uint8_t> payload(m->data, m->data_length);
            if (m->marker == kExifMarker && image_orientation::isExif(payload)) {
                header.orientation = image_orientation::fromExif(payload);
                break;
            }
        }
        const bool grey = cinfo_.jpeg_color_space == JCS_GRAYSCALE && cinfo_.num_components == 1;
        const bool colour = cinfo_.jpeg_color_space == JCS_YCbCr && cinfo_.num_components == 3;
        header.embeddable = (grey || colour) && cinfo_.data_precision == 8 && !cinfo_.arith_code;
        header.components = cinfo_.num_components;
        return header;
    }

    // Throws ImageError before libjpeg allocates the whole-image coefficient buffer that a
    // progressive or multi-scan file needs, when that would pass the bound.
    void checkCoefficientBytes() {
        if (!jpeg_has_multiple_scans(&cinfo_))
            return;
        std::uint64_t bytes = 0;
        for (int c = 0; c < cinfo_.num_components; ++c) {
            const jpeg_component_info& component = cinfo_.comp_info[c];
            bytes += roundedUp(component.width_in_blocks, component.h_samp_factor) *
                     roundedUp(component.height_in_blocks, component.v_samp_factor) *
                     sizeof(JBLOCK);
        }
        if (bytes > kMaxCoefficientBytes) {
            throw ImageError("The image needs " + std::to_string(bytes >> 20) +
                             " MB to decode, more than the " +
                             std::to_string(kMaxCoefficientBytes >> 20) + " MB allowed");
        }
    }

    static std::uint64_t roundedUp(std::uint64_t value, int multiple) {
        const auto step = static_cast<std::uint64_t>(multiple > 0 ? multiple : 1);
        return (value + step - 1) / step * step;
    }

    // The smallest of libjpeg's scales that still gives at least width x height.
    void chooseScale(int width, int height) {
        cinfo_.scale_denom = kScaleDenominator;
        for (unsigned numerator = 1; numerator <= kScaleDenominator; ++numerator) {
            cinfo_.scale_num = numerator;
            jpeg_calc_output_dimensions(&cinfo_);
            if (static_cast<int>(cinfo_.output_width) >= width &&
                static_cast<int>(cinfo_.output_height) >= height)
                return;
        }
    }

    // Everything with a destructor lives in members: libjpeg may leave this frame by longjmp.
    void readPixels(int width, int height, RasterImage& out) {
        const int decodedWidth = static_cast<int>(cinfo_.output_width);
        const int decodedHeight = static_cast<int>(cinfo_.output_height);
        const int components = cinfo_.output_components;
        if (decodedWidth != width || decodedHeight != height)
            reduce_.emplace(decodedWidth, decodedHeight, 3, width, height);
        else
            out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
        row_.resize(static_cast<std::size_t>(decodedWidth) * components);
        rgb_.resize(static_cast<std::size_t>(decodedWidth) * 3);
        const bool inverted = cinfo_.saw_Adobe_marker != 0;
        while (cinfo_.output_scanline < cinfo_.output_height) {
            const std::size_t y = cinfo_.output_scanline;
            JSAMPROW rows[] = {row_.data()};
            jpeg_read_scanlines(&cinfo_, rows, 1);
            std::uint8_t* target = reduce_ ? rgb_.data() : &out.rgb[y * width * 3];
            convertRow(row_.data(), components, inverted, target, decodedWidth);
            if (reduce_)
                reduce_->addRow(rgb_.data());
        }
        if (reduce_)
            out = reduce_->finish();
        out.width = width;
        out.height = height;
    }

    // Called by libjpeg as it reads: gives up, as an error of libjpeg's would, past the
    // largest number of scans decoded.
    static void countScans(j_common_ptr common) {
        auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
        if (cinfo->input_scan_number <= kMaxScans)
            return;
        auto* errors = reinterpret_cast<JpegErrors*>(common->err);
        std::snprintf(errors->message, sizeof errors->message, "the file has more than %d scans",
                      kMaxScans);
        std::longjmp(errors->jump, 1);
    }

    std::span<const std::uint8_t> bytes_;
    jpeg_progress_mgr progress_{};
    jpeg_decompress_struct cinfo_{};
    JpegErrors errors_{};
    std::vector<JSAMPLE> row_;
    std::vector<std::uint8_t> rgb_;
    std::optional<AreaDownscaler> reduce_;
};

// Running out of memory is told as such, whichever library it happened in.
[[noreturn]] void fail(const JpegReader& reader) {
    if (reader.outOfMemory())
        throw std::bad_alloc();
    throw ImageError(std::string("JPEG image cannot be decoded: ") + reader.message());
}

} // namespace

JpegHeader readJpegHeader(std::span<const std::uint8_t> bytes) {
    JpegHeader header;
    JpegReader reader(bytes);
    if (!reader.readHeader(header))
        fail(reader);
    return header;
}

void checkJpegHeader(std::span<const std::uint8_t> first) {
    JpegHeader header;
    JpegReader reader(first);
    // libjpeg failing here may only mean that the header goes on past these bytes.
    reader.readHeader(header);
}

std::optional<std::size_t> cleanJpegLength(std::span<const std::uint8_t> bytes) {
    JpegReader reader(bytes);
    bool clean = false;
    std::size_t length = 0;
    if (!reader.verify(clean, length))
        fail(reader);
    if (!clean)
        return std::nullopt;
    return length;
}

RasterImage decodeJpeg(std::span<const std::uint8_t> bytes, int width, int height) {
    RasterImage out;
    JpegReader reader(bytes);
    if (!reader.decode(width, height, out))
        fail(reader);
    return out;
}

} // namespace corvanta
