#pragma once

#include <string>

namespace corvanta {

// prefix followed by 16 random hexadecimal digits, for names of short-lived files and
// folders that must not meet an existing one.
std::string uniqueName(const std::string& prefix);

} // namespace corvanta
