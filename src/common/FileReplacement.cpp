/*
 * Puts a copy of a file at a name under a folder and undoes that on destruction unless keep() was
 * called. copyFrom checks the path, fills a temporary file, gives the earlier file a second name
 * and then commits. placed_, kept_ and aside_ record how far it got, and putBack reads them from
 * the destructor.
 */
#include "common/FileReplacement.h"

#include "common/PathSafety.h"
#include "common/Platform.h"
#include "common/TemporaryFile.h"
#include "common/WorkFiles.h"

#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

FileReplacement::FileReplacement(fs::path folder, fs::path relative)
    : folder_(std::move(folder))
    , relative_(std::move(relative))
    , target_(folder_ / relative_) {}

FileReplacement::~FileReplacement() {
    if (kept_)
        return;
    putBack();
}

void FileReplacement::createFolders() const {
    fs::create_directories(folder_);
    fs::path folder;
    for (const auto& part : relative_.parent_path()) {
        folder /= part;
        // Each level is checked before it is made, so the next one is not created through a link.
        requireClearWay(folder_, folder);
        fs::create_directory(folder_ / folder);
    }
}

void FileReplacement::copyFrom(const fs::path& source) {
    createFolders();
    requireRegularFileOrNothing(folder_, relative_);
    TemporaryFile pending(target_);
    pending.copyFrom(source);
    if (platform::entryFacts(target_).kind == platform::EntryFacts::Kind::RegularFile) {
        // a second name keeps the earlier file whole until the new one is kept
        aside_ = newWorkFileName(target_.parent_path());
        std::error_code noLink;
        fs::create_hard_link(target_, *aside_, noLink);
        // Where no hard link can be made a full copy serves; if that throws too, the commit below
        // is not reached.
        if (noLink)
            fs::copy_file(target_, *aside_);
    }
    // Checked again because the entry may have changed while the source was being copied.
    requireRegularFileOrNothing(folder_, relative_);
    pending.commit();
    placed_ = true;
}

void FileReplacement::keep() {
    kept_ = true;
    if (aside_) {
        std::error_code ignored;
        fs::remove(*aside_, ignored);
    }
}

void FileReplacement::putBack() noexcept {
    std::error_code ignored;
    // Without a completed commit the target is left alone and just the second name goes.
    if (!placed_) {
        if (aside_)
            fs::remove(*aside_, ignored);
        return;
    }
    if (aside_)
        fs::rename(*aside_, target_, ignored);
    else
        fs::remove(target_, ignored);
}

} // namespace corvanta
