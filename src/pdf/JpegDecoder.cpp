#include "pdf/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace corvanta {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back
// into JpegReader::decode. Only C frames lie between, so no destructor is skipped.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onFatalError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings about slightly damaged data would go to stderr; the picture is still usable.
void ignoreMessage(j_common_ptr) {}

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

// Owns the decompressor and everything that must outlive a longjmp out of libjpeg.
class JpegReader {
public:
    JpegReader() {
        cinfo_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = onFatalError;
        errors_.base.output_message = ignoreMessage;
    }
    ~JpegReader() { jpeg_destroy_decompress(&cinfo_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // False, with message() set, when libjpeg gave up.
    bool decode(std::span<const std::uint8_t> bytes, RasterImage& out) {
        if (setjmp(errors_.jump))
            return false;
        jpeg_create_decompress(&cinfo_);
        jpeg_mem_src(&cinfo_, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo_, TRUE);
        cinfo_.out_color_space = outputSpaceFor(cinfo_.jpeg_color_space);
        jpeg_start_decompress(&cinfo_);
        readPixels(out);
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

    const char* message() const { return errors_.message; }

private:
    void readPixels(RasterImage& out) {
        const int width = static_cast<int>(cinfo_.output_width);
        const int components = cinfo_.output_components;
        out.width = width;
        out.height = static_cast<int>(cinfo_.output_height);
        out.rgb.resize(static_cast<std::size_t>(width) * out.height * 3);
        row_.resize(static_cast<std::size_t>(width) * components);
        const bool inverted = cinfo_.saw_Adobe_marker != 0;
        while (cinfo_.output_scanline < cinfo_.output_height) {
            const std::size_t y = cinfo_.output_scanline;
            JSAMPROW rows[] = {row_.data()};
            jpeg_read_scanlines(&cinfo_, rows, 1);
            convertRow(row_.data(), components, inverted, &out.rgb[y * width * 3], width);
        }
    }

    jpeg_decompress_struct cinfo_{};
    JpegErrorManager errors_{};
    std::vector<JSAMPLE> row_;
};

} // namespace

RasterImage decodeJpeg(std::span<const std::uint8_t> bytes) {
    RasterImage out;
    JpegReader reader;
    if (!reader.decode(bytes, out))
        throw ImageError(std::string("JPEG image cannot be decoded: ") + reader.message());
    return out;
}

} // namespace corvanta
