#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace corvanta::testing {

// The whole file's bytes; empty where it cannot be read.
std::string readFile(const std::filesystem::path& file);

// Replaces the file with content, making its folders first.
void writeFile(const std::filesystem::path& file, const std::string& content);

// Bytes that do not compress, the same for the same size and seed.
std::string randomBytes(std::size_t size, unsigned seed = 7);

} // namespace corvanta::testing
