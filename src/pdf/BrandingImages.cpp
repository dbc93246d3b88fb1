#include "pdf/BrandingImages.h"

#include "pdf/ImageCache.h"
#include "pdf/PreparedImageStore.h"

#include <array>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace corvanta {

namespace {

struct Slot {
    const std::string& path;
    ImageSize box;
    std::shared_ptr<const PreparedImage>& image;
    bool required; // the logo: a file that cannot be drawn fails the document
};

// One file's content and the slots that show it.
struct Picture {
    ImageCache::Content content;
    std::string name;
    std::vector<Slot*> slots;
};

// Only a path naming something that exists is drawn; anything else means "no image".
bool namesExistingFile(const std::string& path) {
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(path, ignored);
}

// Runs the step; a failure of any kind gives its reason instead.
template <typename Step> std::optional<std::string> failureOf(Step step) {
    try {
        step();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return "not enough memory to decode the picture";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A slot whose picture cannot be drawn is left out, unless it is the logo.
void giveUp(const Slot& slot, const std::string& reason) {
    if (slot.required)
        throw std::runtime_error("Logo " + slot.path + " cannot be drawn: " + reason);
}

Picture* find(std::vector<Picture>& pictures, const auto& matches) {
    for (Picture& picture : pictures) {
        if (matches(picture))
            return &picture;
    }
    return nullptr;
}

// Reads each path once and puts the slots showing the same content together.
std::vector<Picture> readPictures(std::array<Slot, 3>& slots) {
    std::vector<Picture> pictures;
    for (Slot& slot : slots) {
        if (!namesExistingFile(slot.path))
            continue;
        Picture* same =
            find(pictures, [&](const Picture& picture) { return picture.name == slot.path; });
        if (!same) {
            ImageCache::Content content;
            if (auto reason = failureOf([&] { content = ImageCache::shared().read(slot.path); })) {
                giveUp(slot, *reason);
                continue;
            }
            same = find(pictures, [&](const Picture& picture) {
                return picture.content == content || *picture.content == *content;
            });
            if (!same)
                same = &pictures.emplace_back(Picture{std::move(content), slot.path, {}});
        }
        same->slots.push_back(&slot);
    }
    return pictures;
}

// Prepares the picture, or reads its kept copy, and gives it to its slots.
void prepare(Picture& picture, const std::filesystem::path& assetsDir) {
    const std::vector<ImageSize> boxes(BrandingImages::kAllBoxes.begin(),
                                       BrandingImages::kAllBoxes.end());
    std::shared_ptr<const PreparedImage> prepared;
    const auto reason = failureOf([&] {
        prepared = ImageCache::shared().prepared(picture.content, boxes, [&] {
            if (assetsDir.empty())
                return PreparedImage::prepare(*picture.content, picture.name, boxes);
            return PreparedImageStore(assetsDir).load(*picture.content, picture.name);
        });
    });
    for (Slot* slot : picture.slots) {
        if (reason)
            giveUp(*slot, *reason);
        else
            slot->image = prepared;
    }
}

} // namespace

BrandingImages BrandingImages::load(const std::string& logo_path, const std::string& signature_path,
                                    const std::string& stamp_path,
                                    const std::filesystem::path& assetsDir) {
    BrandingImages images;
    std::array<Slot, 3> slots = {{{logo_path, kLogoBox, images.logo, true},
                                  {signature_path, kSignatureBox, images.signature, false},
                                  {stamp_path, kStampBox, images.stamp, false}}};
    for (Picture& picture : readPictures(slots))
        prepare(picture, assetsDir);
    return images;
}

} // namespace corvanta
