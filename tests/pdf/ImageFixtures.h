#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta::testing {

// What a test PNG looks like. The encoder is written here on zlib alone, independent of the
// libpng decoder under test.
struct PngSpec {
    enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

    int width = 4;
    int height = 3;
    ColourType colourType = Rgb;
    int bitDepth = 8; // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false;
    int passesWritten = 7; // of an interlaced picture's: the rest of its data is missing
    std::vector<std::uint8_t> palette; // PLTE: r, g, b per entry
    std::vector<std::uint8_t> trns;    // tRNS chunk content, if any
    // Further chunks (type, content) between the header chunks and the image data.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraChunks;
    // The sample of one channel at a pixel, in the bit depth's range.
    std::function<unsigned(int x, int y, int channel)> sample;
};

std::vector<std::uint8_t> encodePng(const PngSpec& picture);

struct JpegRecipe {
    enum Colour { Grey, Rgb, AdobeCmyk };

    int width = 16;
    int height = 16;
    Colour colour = Rgb;
    bool progressive = false;
    // Progressive in 128 scans: every coefficient of each component in two of its own.
    bool scanPerCoefficient = false;
    // The sample of one component at a pixel (CMYK as stored, Adobe-inverted).
    std::function<unsigned(int x, int y, int component)> sample;
};

std::vector<std::uint8_t> encodeJpeg(const JpegRecipe& picture);

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The JPEG file with an EXIF block carrying the orientation tag (1..8) right after its start;
// count is the number of values the entry claims to hold.
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, int orientation,
                                              bool bigEndian = false, std::uint32_t count = 1);

// The JPEG file with an APP1 segment of the payload right after its start.
std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg,
                                   const std::vector<std::uint8_t>& payload);

// The JPEG file with a copy of its frame header (SOF) just before its end marker.
std::vector<std::uint8_t> withSecondFrameHeader(std::vector<std::uint8_t> jpeg);

// The PNG or JPEG file with its header changed to declare width x height pixels; its image
// data stays what it was, a few hundred bytes.
std::vector<std::uint8_t> declaringSize(std::vector<std::uint8_t> file, std::uint32_t width,
                                        std::uint32_t height);

// A solid-colour RGB PNG of the given size.
std::vector<std::uint8_t> solidPng(int width, int height, std::uint8_t r, std::uint8_t g,
                                   std::uint8_t b);

} // namespace corvanta::testing
