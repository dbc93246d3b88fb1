/*
 * Keeps prepared pictures in a list ordered by last use, so that a repeated picture need not be
 * prepared again. load runs the whole path: read fetches the file's bytes, then prepared asks find
 * for a match on bytes and boxes, and on a miss makes the picture and hands it to insert. One
 * mutex guards the list and its byte total; it is not held while a file is read.
 */
#include "pdf/ImageCache.h"

#include "pdf/RasterImage.h"

#include <algorithm>
#include <utility>

namespace corvanta {

ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

ImageCache::Content ImageCache::read(const std::filesystem::path& file) const {
    std::vector<std::uint8_t> bytes = RasterImage::readFile(file);
    const std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (*entry.content == bytes)
            return entry.content;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

std::shared_ptr<const PreparedImage> ImageCache::prepared(const Content& content,
                                                          const std::filesystem::path& name,
                                                          std::vector<ImageSize> boxes) {
    // The call below moves boxes away before the lambda runs, so the lambda needs a copy of its
    // own.
    const std::vector<ImageSize> forThem = boxes;
    return prepared(content, std::move(boxes),
                    [&] { return PreparedImage::prepare(*content, name, forThem); });
}

std::shared_ptr<const PreparedImage>
ImageCache::prepared(const Content& content, std::vector<ImageSize> boxes,
                     const std::function<PreparedImage()>& make) {
    if (std::shared_ptr<const PreparedImage> cached = find(content, boxes))
        return cached;
    // Prepared outside the lock: it is the slow part, and a second thread preparing the same
    // picture meanwhile only costs time.
    auto image = std::make_shared<const PreparedImage>(make());
    insert({content, std::move(boxes), image});
    return image;
}

std::shared_ptr<const PreparedImage> ImageCache::load(const std::filesystem::path& file,
                                                      std::vector<ImageSize> boxes) {
    return prepared(read(file), file, std::move(boxes));
}

std::shared_ptr<const PreparedImage> ImageCache::find(const Content& content,
                                                      const std::vector<ImageSize>& boxes) {
    const std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // The cheap tests come first: whole contents are compared only when the boxes match and
        // the pointers differ.
        if (it->boxes == boxes && (it->content == content || *it->content == *content)) {
            entries_.splice(entries_.begin(), entries_, it);
            return it->image;
        }
    }
    return nullptr;
}

void ImageCache::insert(Entry entry) {
    const std::lock_guard lock(mutex_);
    // A picture over the limit by itself is not kept, though the caller still gets it.
    if (entry.byteSize() > kMaxBytes)
        return;
    bytes_ += entry.byteSize();
    entries_.push_front(std::move(entry));
    // The new entry fits both limits alone, so eviction from the back stops before reaching it.
    // Callers still holding an evicted picture keep it alive.
    while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
        bytes_ -= entries_.back().byteSize();
        entries_.pop_back();
    }
}

std::size_t ImageCache::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void ImageCache::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
}

} // namespace corvanta
