#pragma once

#include "pdf/PreparedImage.h"

#include <memory>

namespace corvanta {

// The prepared branding pictures of one document; an empty one is left out of the page.
struct BrandingImages {
    std::shared_ptr<const PreparedImage> logo;
    std::shared_ptr<const PreparedImage> signature;
    std::shared_ptr<const PreparedImage> stamp;
};

} // namespace corvanta
