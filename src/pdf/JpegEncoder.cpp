#include "pdf/JpegEncoder.h"

#include "pdf/JpegErrors.h"

#include <cstdlib>
#include <string>

namespace corvanta {

namespace {

// Owns the compressor and its output buffer, which libjpeg grows with malloc.
class JpegWriter {
public:
    JpegWriter() { cinfo_.err = errors_.install(); }
    ~JpegWriter() {
        jpeg_destroy_compress(&cinfo_);
        std::free(buffer_);
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // False, with message() set, when libjpeg gave up.
    bool compress(const RasterImage& image, int quality) {
        if (setjmp(errors_.jump))
            return false;
        jpeg_create_compress(&cinfo_);
        jpeg_mem_dest(&cinfo_, &buffer_, &size_);
        cinfo_.image_width = static_cast<JDIMENSION>(image.width);
        cinfo_.image_height = static_cast<JDIMENSION>(image.height);
        cinfo_.input_components = 3;
        cinfo_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo_);
        jpeg_set_quality(&cinfo_, quality, TRUE);
        // Full colour resolution: coloured lettering in a logo keeps its edges.
        for (int c = 0; c < cinfo_.num_components; ++c)
            cinfo_.comp_info[c].h_samp_factor = cinfo_.comp_info[c].v_samp_factor = 1;
        jpeg_start_compress(&cinfo_, TRUE);
        const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
        while (cinfo_.next_scanline < cinfo_.image_height) {
            // libjpeg takes rows as non-const but only reads them.
            JSAMPROW rows[] = {const_cast<JSAMPLE*>(&image.rgb[cinfo_.next_scanline * stride])};
            jpeg_write_scanlines(&cinfo_, rows, 1);
        }
        jpeg_finish_compress(&cinfo_);
        return true;
    }

    std::vector<std::uint8_t> bytes() const { return {buffer_, buffer_ + size_}; }
    const char* message() const { return errors_.message; }

private:
    jpeg_compress_struct cinfo_{};
    JpegErrors errors_{};
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

} // namespace

std::vector<std::uint8_t> compressJpeg(const RasterImage& image, int quality) {
    JpegWriter writer;
    if (!writer.compress(image, quality))
        throw ImageError(std::string("JPEG image cannot be written: ") + writer.message());
    return writer.bytes();
}

} // namespace corvanta
