#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
    std::vector<std::uint8_t> palette; // PLTE: r, g, b per entry
    std::vector<std::uint8_t> trns;    // tRNS chunk content, if any
    // The sample of one channel at a pixel, in the bit depth's range.
    std::function<unsigned(int x, int y, int channel)> sample;
};

std::vector<std::uint8_t> encodePng(const PngSpec& picture);

struct JpegSpec {
    enum Colour { Grey, Rgb, AdobeCmyk };

    int width = 16;
    int height = 16;
    Colour colour = Rgb;
    bool progressive = false;
    // The sample of one component at a pixel (CMYK as stored, Adobe-inverted).
    std::function<unsigned(int x, int y, int component)> sample;
};

std::vector<std::uint8_t> encodeJpeg(const JpegSpec& picture);

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A solid-colour RGB PNG of the given size.
std::vector<std::uint8_t> solidPng(int width, int height, std::uint8_t r, std::uint8_t g,
                                   std::uint8_t b);

} // namespace corvanta::testing
