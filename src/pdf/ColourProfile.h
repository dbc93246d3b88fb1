#pragma once

#include <cstdint>
#include <vector>

namespace corvanta {

// The sRGB ICC profile that a document's output intent names as the colour space its RGB
// colours mean (PDF/A requires one), from Debian's icc-profiles-free. Read once per
// process; throws PdfError naming the package when it is not installed.
const std::vector<std::uint8_t>& srgbProfile();
// The same, compressed once for every document's FlateDecode stream.
const std::vector<std::uint8_t>& srgbProfileDeflated();

} // namespace corvanta
