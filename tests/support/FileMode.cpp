/*
 * Formats a path's permission bits as text, for easy comparison.
 */
#include "support/FileMode.h"

#include <cstdio>

namespace corvanta::testing {

std::string modeOf(const std::filesystem::path& path) {
    // The mask is 07777, so four digits and the terminator fit.
    char text[8];
    std::snprintf(text, sizeof text, "%04o",
                  static_cast<unsigned>(std::filesystem::status(path).permissions() &
                                        std::filesystem::perms::mask));
    return text;
}

} // namespace corvanta::testing
