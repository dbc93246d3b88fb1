#pragma once

#include <string_view>

namespace corvanta {

// A colour with components from 0 to 1, made from a "#RRGGBB" text at compile time.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;

    static constexpr Rgb fromHex(std::string_view hex) {
        return {component(hex, 1), component(hex, 3), component(hex, 5)};
    }

private:
    static constexpr int digit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return c - 'A' + 10;
    }

    static constexpr double component(std::string_view hex, std::size_t at) {
        return (digit(hex[at]) * 16 + digit(hex[at + 1])) / 255.0;
    }
};

} // namespace corvanta
