/*
 * Converts between paths and UTF-8 in plain strings by copying the bytes through std::u8string,
 * whose character type makes std::filesystem read and write UTF-8.
 */
#include "common/PathText.h"

namespace corvanta {

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Text(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string utf8GenericText(const std::filesystem::path& path) {
    std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

} // namespace corvanta
