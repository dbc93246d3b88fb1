/*
 * Small helpers that read, write and generate files' bytes in binary mode, without line-ending
 * translation.
 */
#include "support/FileContents.h"

#include <fstream>
#include <iterator>
#include <random>

namespace corvanta::testing {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before returning.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    // The standard fixes mt19937's sequence for a given seed.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(generator());
    return bytes;
}

} // namespace corvanta::testing
