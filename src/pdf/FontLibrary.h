#pragma once

#include "pdf/FontFace.h"
#include "pdf/PdfFont.h"

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

namespace corvanta {

// The font files documents are drawn with: Liberation Sans Regular and Bold, and DejaVu Sans
// (Book and Bold) for the characters Liberation lacks (Greek extended, Cyrillic extended,
// many currency signs, arrows, ...). Looked for in the given folder first, then in the
// folders Debian installs them to. The fallback fonts are optional: without them their
// characters are reported as missing.
class FontLibrary {
public:
    // The faces of each style, in the order a character is looked for.
    static constexpr std::size_t kStyles = 2;

    // Reads the fonts; throws PdfError, naming the package to install, when Liberation Sans
    // is not found.
    explicit FontLibrary(const std::filesystem::path& preferredFolder = {});

    // The library for the whole process, read on first use from the folder set before then
    // (start-up and tests may set one; none means Debian's folders only).
    static const FontLibrary& shared();
    static void setSharedFolder(const std::filesystem::path& folder);

    // Every face, primary fonts first; a face's index here names it in a document.
    const std::vector<std::unique_ptr<FontFace>>& faces() const { return faces_; }
    // Indices into faces() for a style: the primary face, then its fallbacks.
    const std::vector<std::size_t>& chain(PdfFont font) const;

private:
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::array<std::vector<std::size_t>, kStyles> chains_;
};

} // namespace corvanta
