#pragma once

namespace corvanta {

// The size, in points, at which an image is drawn.
struct ImageSize {
    double width = 0;
    double height = 0;

    bool operator==(const ImageSize&) const = default;

    // The largest size with the picture's aspect ratio that fits the box: it touches the box
    // on at least one side, so small pictures are enlarged as well as large ones reduced.
    static ImageSize fitting(int pixelWidth, int pixelHeight, double maxWidth, double maxHeight);
};

} // namespace corvanta
