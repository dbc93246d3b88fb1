#include "pdf/ColourProfile.h"

#include "pdf/Deflate.h"
#include "pdf/PdfError.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace corvanta {

namespace {

// icc-profiles-free's profile, and colord's where that is what the system has.
const char* const kProfiles[] = {
    "/usr/share/color/icc/sRGB.icc",
    "/usr/share/color/icc/colord/sRGB.icc",
};

// An ICC profile states its size in its first four bytes and its colour space, "RGB ", at 16.
bool isRgbProfile(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 128)
        return false;
    const std::uint32_t size = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | bytes[3];
    return size == bytes.size() && bytes[16] == 'R' && bytes[17] == 'G' && bytes[18] == 'B';
}

std::vector<std::uint8_t> readProfile() {
    for (const char* path : kProfiles) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (isRgbProfile(bytes))
            return bytes;
    }
    throw PdfError("The sRGB colour profile cannot be found (Debian package icc-profiles-free)");
}

} // namespace

const std::vector<std::uint8_t>& srgbProfile() {
    static const std::vector<std::uint8_t> profile = readProfile();
    return profile;
}

const std::vector<std::uint8_t>& srgbProfileDeflated() {
    static const std::vector<std::uint8_t> deflated = deflateBytes(srgbProfile());
    return deflated;
}

} // namespace corvanta
