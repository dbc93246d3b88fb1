#include "common/UniqueName.h"

#include <cstdint>
#include <random>

namespace corvanta {

std::string uniqueName(const std::string& prefix) {
    static const char digits[] = "0123456789abcdef";
    // Made once per thread: making one asks the processor what it supports, which in a
    // virtual machine costs more than writing a small file.
    thread_local std::random_device source;
    std::uint64_t value = (std::uint64_t{source()} << 32) | source();
    std::string name = prefix;
    for (int i = 0; i < 16; ++i, value >>= 4)
        name += digits[value & 0xf];
    return name;
}

} // namespace corvanta
