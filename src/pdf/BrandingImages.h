#pragma once

#include "pdf/ImageSize.h"
#include "pdf/PreparedImage.h"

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

    std::shared_ptr<const PreparedImage> logo;
    std::shared_ptr<const PreparedImage> signature;
    std::shared_ptr<const PreparedImage> stamp;

    // The pictures at these paths, each read once and prepared at the print size of every
    // box it goes into; an empty path, or one naming nothing, means no picture. Throws
    // std::runtime_error "Logo {path} cannot be drawn: {reason}" when the logo's file exists
    // but cannot be drawn, whatever the reason (memory included); a signature or stamp that
    // cannot be drawn is left out.
    static BrandingImages load(const std::string& logo_path, const std::string& signature_path,
                               const std::string& stamp_path);
};

} // namespace corvanta
