#pragma once

#include "pdf/PreparedImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace corvanta {

// The print-ready copies of the branding pictures, kept in the data folder's assets beside
// the originals, so that they are backed up and restored with them. A copy is named after
// the SHA-256 of the original's content: it is found again for the same picture under any
// name and never for a changed one. Preparing a phone photo takes tens of milliseconds, so
// it is done once, when the picture is uploaded, and a document only reads the copy.
// Every copy is prepared for all of BrandingImages' boxes, whichever the picture goes into.
class PreparedImageStore {
public:
    explicit PreparedImageStore(std::filesystem::path folder);

    // Where the copy of the picture with this content is kept.
    std::filesystem::path pathFor(std::span<const std::uint8_t> original) const;

    // The kept copy, when there is a sound one; a damaged, cut or older-format copy counts
    // as none.
    std::optional<PreparedImage> find(std::span<const std::uint8_t> original) const;

    // Keeps the copy, whole or not at all. Throws std::runtime_error with the system's reason.
    void keep(std::span<const std::uint8_t> original, const PreparedImage& image) const;

    // The kept copy, or the picture prepared now and kept for next time; a copy that cannot
    // be written is only not kept. The name only goes into messages. Throws what
    // PreparedImage::prepare throws.
    PreparedImage load(std::span<const std::uint8_t> original,
                       const std::filesystem::path& name) const;

private:
    static std::optional<PreparedImage> findAt(const std::filesystem::path& copy);
    static void keepAt(const std::filesystem::path& copy, const PreparedImage& image);

    std::filesystem::path folder_;
};

// What the Settings page does when a branding picture is uploaded: prepares the copy of the
// original for print and keeps it in the assets folder. Throws ImageError (or std::bad_alloc)
// when the picture cannot be drawn, std::runtime_error when the copy cannot be written.
// Returns the copy it made, nullopt when one was kept already: an upload that fails after it
// takes its own copy back.
std::optional<std::filesystem::path> prepareBrandingImage(const std::filesystem::path& original,
                                                          const std::filesystem::path& assetsDir);

} // namespace corvanta
