#pragma once

#include "pdf/FontFace.h"
#include "pdf/PdfFont.h"

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

namespace corvanta {

// The font files documents are drawn with: Liberation Sans Regular and Bold, and DejaVu Sans
// (Book and Bold) for the characters Liberation lacks (many mathematical and currency signs,
// arrows, extended Greek and Cyrillic, ...). Looked for in the given folders in order. The
// fallback fonts are optional: without them their characters are reported as missing.
class FontLibrary {
public:
    // The faces of each style, in the order a character is looked for.
    static constexpr std::size_t kStyles = 2;

    // Reads the fonts; throws PdfError, naming the package to install, when Liberation Sans
    // is not found.
    explicit FontLibrary(const std::vector<std::filesystem::path>& folders);

    // The folders Debian's fonts-liberation2 and fonts-dejavu-core install to.
    static std::vector<std::filesystem::path> systemFolders();
    // The library for the whole process, read from the system's folders on first use.
    static const FontLibrary& shared();

    // Every face, primary fonts first; a face's index here names it in a document.
    const std::vector<std::unique_ptr<FontFace>>& faces() const { return faces_; }
    // Indices into faces() for a style: the primary face, then its fallbacks.
    const std::vector<std::size_t>& chain(PdfFont font) const;

private:
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::array<std::vector<std::size_t>, kStyles> chains_;
};

} // namespace corvanta
