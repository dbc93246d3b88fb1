#pragma once

#include "pdf/ImageSize.h"
#include "pdf/PreparedImage.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace corvanta {

// The prepared branding pictures of one document; an empty one is left out of the page.
// The same file in two or three places is one picture, embedded once.
struct BrandingImages {
    // The boxes the pictures are fitted into, in points.
    static constexpr ImageSize kLogoBox = {216, 86.4};
    static constexpr ImageSize kSignatureBox = {180, 72};
    static constexpr ImageSize kStampBox = {144, 144};
    // A picture is prepared once for all of them, whichever it goes into.
    static constexpr std::array<ImageSize, 3> kAllBoxes = {kLogoBox, kSignatureBox, kStampBox};

    std::shared_ptr<const PreparedImage> logo;
    std::shared_ptr<const PreparedImage> signature;
    std::shared_ptr<const PreparedImage> stamp;

    // The pictures at these paths, each read once and prepared at the print size of every
    // box; an empty path, or one naming nothing, means no picture. With an assets folder the
    // prepared copy kept there is read (PreparedImageStore), and one is kept there for a
    // picture that has none yet. Throws std::runtime_error "Logo {path} cannot be drawn:
    // {reason}" when the logo's file exists but cannot be drawn, whatever the reason (memory
    // included); a signature or stamp that cannot be drawn is left out.
    static BrandingImages load(const std::string& logo_path, const std::string& signature_path,
                               const std::string& stamp_path,
                               const std::filesystem::path& assetsDir = {});
};

} // namespace corvanta
