#pragma once

#include "pdf/RasterImage.h"

#include <optional>

namespace corvanta {

// The decoded branding pictures of one document; an empty one is left out of the page.
struct BrandingImages {
    std::optional<RasterImage> logo;
    std::optional<RasterImage> signature;
    std::optional<RasterImage> stamp;
};

} // namespace corvanta
