#include "backup/RestoreStaging.h"

#include "common/UniqueName.h"

#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

RestoreStaging::RestoreStaging(fs::path target)
    : target_(std::move(target)) {
    do
        root_ = target_ / uniqueName(".restore-staging-");
    while (!fs::create_directory(root_));
    incoming_ = root_ / "new";
    replaced_ = root_ / "old";
    fs::create_directory(incoming_);
    fs::create_directory(replaced_);
}

RestoreStaging::~RestoreStaging() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path RestoreStaging::fileSlot(const fs::path& relative) {
    fs::path slot = incoming_ / relative;
    fs::create_directories(slot.parent_path());
    if (fileSet_.insert(relative).second)
        files_.push_back(relative);
    return slot;
}

void RestoreStaging::addFolder(const fs::path& relative) {
    fs::create_directories(incoming_ / relative);
    folders_.push_back(relative);
}

bool RestoreStaging::holdsFile(const fs::path& relative) const {
    return fileSet_.contains(relative);
}

void RestoreStaging::retire(const fs::path& relative) {
    retired_.push_back(relative);
}

void RestoreStaging::commit() {
    try {
        for (const auto& folder : folders_)
            ensureFolder(folder);
        for (const auto& file : files_) {
            ensureFolder(file.parent_path());
            setAside(file);
        }
        for (const auto& file : retired_)
            setAside(file);
        for (const auto& file : files_)
            place(file);
    } catch (...) {
        rollBack();
        throw;
    }
}

// Creates the missing folders of target/relative one by one, so that a rollback removes
// exactly those.
void RestoreStaging::ensureFolder(const fs::path& relative) {
    fs::path folder = target_;
    for (const auto& component : relative) {
        folder /= component;
        if (fs::create_directory(folder))
            createdFolders_.push_back(folder);
        else if (!fs::is_directory(folder))
            throw fs::filesystem_error("Cannot create folder", folder,
                                       std::make_error_code(std::errc::not_a_directory));
    }
}

void RestoreStaging::setAside(const fs::path& relative) {
    fs::path current = target_ / relative;
    fs::file_status status = fs::symlink_status(current);
    if (!fs::exists(status))
        return;
    if (fs::is_directory(status))
        throw fs::filesystem_error("Cannot replace a folder with a file", current,
                                   std::make_error_code(std::errc::is_a_directory));
    fs::path aside = replaced_ / relative;
    fs::create_directories(aside.parent_path());
    fs::rename(current, aside);
    setAside_.push_back(relative);
}

void RestoreStaging::place(const fs::path& relative) {
    fs::rename(incoming_ / relative, target_ / relative);
    placed_.push_back(relative);
}

void RestoreStaging::rollBack() noexcept {
    std::error_code ignored;
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it)
        fs::remove(target_ / *it, ignored);
    for (auto it = setAside_.rbegin(); it != setAside_.rend(); ++it)
        fs::rename(replaced_ / *it, target_ / *it, ignored);
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
        fs::remove(*it, ignored);
}

} // namespace corvanta
