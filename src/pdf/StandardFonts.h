#pragma once

#include <array>

namespace corvanta {

// The two standard PDF fonts the documents use; every PDF reader has them, so they are not
// embedded.
enum class PdfFont { Helvetica, HelveticaBold };

namespace standard_fonts {

// The font's PostScript name: "Helvetica" or "Helvetica-Bold".
const char* baseName(PdfFont font);

// The advance width of each of the 256 WinAnsi codes, in thousandths of the font size.
// libharu's metrics, read once per process. Throws PdfError when libharu cannot give them.
const std::array<int, 256>& glyphWidths(PdfFont font);

} // namespace standard_fonts
} // namespace corvanta
