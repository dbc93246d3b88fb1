/*
 * Finds the font files on disk, loads each as a FontFace and records, per style, which faces to
 * try for a character and in what order. The constructor walks kFiles once: locate looks for a
 * path, the face goes to the end of faces_, and its index goes to the end of its style's chain.
 */
#include "pdf/FontLibrary.h"

#include "pdf/PdfError.h"

#include <optional>
#include <string>

namespace corvanta {

namespace {

// Debian's fonts-liberation2 and fonts-dejavu-core.
const char* const kSystemFolders[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/truetype/dejavu",
};

struct FontFile {
    const char* name;
    PdfFont style;
    bool required;
};

// In the order characters are looked for within a style.
constexpr FontFile kFiles[] = {
    {"LiberationSans-Regular.ttf", PdfFont::Helvetica, true},
    {"LiberationSans-Bold.ttf", PdfFont::HelveticaBold, true},
    {"DejaVuSans.ttf", PdfFont::Helvetica, false},
    {"DejaVuSans-Bold.ttf", PdfFont::HelveticaBold, false},
};

std::optional<std::filesystem::path> locate(const char* name,
                                            const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        const std::filesystem::path candidate = folder / name;
        // With an error code passed, a folder that does not exist counts as no match instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

// Every font other than HelveticaBold shares slot 0.
std::size_t styleIndex(PdfFont font) {
    return font == PdfFont::HelveticaBold ? 1 : 0;
}

} // namespace

std::vector<std::filesystem::path> FontLibrary::systemFolders() {
    return {std::begin(kSystemFolders), std::end(kSystemFolders)};
}

FontLibrary::FontLibrary(const std::vector<std::filesystem::path>& folders) {
    for (const FontFile& file : kFiles) {
        const std::optional<std::filesystem::path> path = locate(file.name, folders);
        if (!path) {
            if (file.required)
                throw PdfError(std::string("The font ") + file.name +
                               " cannot be found (Debian package fonts-liberation2)");
            continue;
        }
        faces_.push_back(std::make_unique<FontFace>(*path));
        // With all four files found, Helvetica's chain is 0, 2 and HelveticaBold's is 1, 3;
        // without DejaVuSans.ttf the bold chain becomes 1, 2.
        chains_[styleIndex(file.style)].push_back(faces_.size() - 1);
    }
}

const FontLibrary& FontLibrary::shared() {
    // If the constructor throws, the static stays unset and the next call tries again.
    static const FontLibrary library(systemFolders());
    return library;
}

const std::vector<std::size_t>& FontLibrary::chain(PdfFont font) const {
    return chains_[styleIndex(font)];
}

} // namespace corvanta
