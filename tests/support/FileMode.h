#pragma once

#include <filesystem>
#include <string>

namespace corvanta::testing {

// The permission bits of what is at the path, in octal as ls and chmod write them: "0600".
std::string modeOf(const std::filesystem::path& path);

} // namespace corvanta::testing
