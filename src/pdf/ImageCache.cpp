#include "pdf/ImageCache.h"

#include "common/Platform.h"
#include "pdf/RasterImage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace corvanta {

namespace {

// The one of the candidates that the file holds byte for byte, compared as it is read;
// nothing when none does.
ImageCache::Content matchingContent(const std::filesystem::path& file,
                                    std::vector<ImageCache::Content> candidates) {
    std::error_code noSize;
    const std::uintmax_t size = std::filesystem::file_size(file, noSize);
    std::erase_if(candidates,
                  [&](const ImageCache::Content& c) { return noSize || c->size() != size; });
    if (candidates.empty())
        return nullptr;
    const platform::UniqueFile in = platform::openFile(file, "rb");
    if (!in)
        return nullptr;
    std::array<char, std::size_t{64} * 1024> chunk;
    std::size_t offset = 0;
    while (!candidates.empty()) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in.get());
        if (got == 0)
            break;
        if (offset + got > size)
            return nullptr; // it grew meanwhile
        std::erase_if(candidates, [&](const ImageCache::Content& c) {
            return std::memcmp(c->data() + offset, chunk.data(), got) != 0;
        });
        offset += got;
    }
    return !candidates.empty() && offset == size ? candidates.front() : nullptr;
}

} // namespace

ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

ImageCache::Content ImageCache::read(const std::filesystem::path& file) const {
    std::vector<Content> known;
    {
        const std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_) {
            if (std::find(known.begin(), known.end(), entry.content) == known.end())
                known.push_back(entry.content);
        }
    }
    if (Content same = matchingContent(file, std::move(known)))
        return same;
    return std::make_shared<const std::vector<std::uint8_t>>(RasterImage::readFile(file));
}

std::shared_ptr<const PreparedImage> ImageCache::prepared(const Content& content,
                                                          const std::filesystem::path& name,
                                                          std::vector<ImageSize> boxes) {
    if (std::shared_ptr<const PreparedImage> cached = find(content, boxes))
        return cached;
    // Prepared outside the lock: it is the slow part, and a second thread preparing the same
    // picture meanwhile only costs time.
    auto image =
        std::make_shared<const PreparedImage>(PreparedImage::prepare(*content, name, boxes));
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
        if (it->boxes == boxes && (it->content == content || *it->content == *content)) {
            entries_.splice(entries_.begin(), entries_, it);
            return it->image;
        }
    }
    return nullptr;
}

void ImageCache::insert(Entry entry) {
    const std::lock_guard lock(mutex_);
    if (entry.byteSize() > kMaxBytes)
        return;
    bytes_ += entry.byteSize();
    entries_.push_front(std::move(entry));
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
