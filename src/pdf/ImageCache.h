#pragma once

#include "pdf/ImageSize.h"
#include "pdf/PreparedImage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace corvanta {

// The branding pictures of recent documents, prepared once and shared by every PDF of the
// process. A picture is found again by the file's whole content, read afresh each time, and
// the boxes it is drawn into: reading a file is cheap next to decoding and compressing it,
// and a file replaced at the same path (even within the file system's timestamp resolution)
// is never mistaken for the old one. Least recently used pictures go first once the cache
// holds too many or too much.
class ImageCache {
public:
    static constexpr std::size_t kMaxEntries = 8;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // A file's bytes, shared by the pictures prepared from them.
    using Content = std::shared_ptr<const std::vector<std::uint8_t>>;

    // The one cache the PDF writer uses.
    static ImageCache& shared();

    // The file's content (RasterImage::readFile): the cached copy when the file holds the
    // same bytes, so that the pictures prepared from it are found by pointer; otherwise the
    // bytes read now. Throws ImageError when the file cannot be read or is refused.
    Content read(const std::filesystem::path& file) const;

    // The picture of the content prepared for the boxes (PreparedImage::prepare), prepared
    // now or taken from the cache. The name only goes into messages. Throws what prepare
    // throws; failures are not remembered.
    // The same, the picture made by make() when it is not in the cache.
    std::shared_ptr<const PreparedImage> prepared(const Content& content,
                                                  std::vector<ImageSize> boxes,
                                                  const std::function<PreparedImage()>& make);
    std::shared_ptr<const PreparedImage> prepared(const Content& content,
                                                  const std::filesystem::path& name,
                                                  std::vector<ImageSize> boxes);
    // Both of the above.
    std::shared_ptr<const PreparedImage> load(const std::filesystem::path& file,
                                              std::vector<ImageSize> boxes);

    std::size_t size() const;
    void clear();

private:
    struct Entry {
        Content content;
        std::vector<ImageSize> boxes;
        std::shared_ptr<const PreparedImage> image;

        std::size_t byteSize() const { return content->size() + image->byteSize(); }
    };

    std::shared_ptr<const PreparedImage> find(const Content& content,
                                              const std::vector<ImageSize>& boxes);
    void insert(Entry entry);

    mutable std::mutex mutex_;
    std::list<Entry> entries_; // most recently used first
    std::size_t bytes_ = 0;
};

} // namespace corvanta
