#include "backup/RestoreMoves.h"

#include "common/PathSafety.h"
#include "common/PathText.h"
#include "common/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

bool isThere(const fs::path& path) {
    return fs::exists(fs::symlink_status(path));
}

void announce(const RestoreMoves::Step& step, const char* what, const fs::path& relative) {
    if (step)
        step(std::string(what) + ' ' + utf8GenericText(relative));
}

} // namespace

const char* const RestoreMoves::PREFIX = ".restore-staging-";

RestoreMoves::RestoreMoves(fs::path target, fs::path root)
    : target_(std::move(target))
    , root_(std::move(root)) {}

void RestoreMoves::prepare(const RestorePlan& plan, const Step& step) const {
    for (const auto& folder : plan.folders) {
        announce(step, "create folder", folder);
        createFolders(folder);
    }
    for (const auto& file : plan.setAside) {
        announce(step, "set aside", file);
        setAside(file, plan);
    }
    syncFolders(target_, plan.folders);
    syncFolders(target_, plan.setAside);
    syncFolders(replaced(), plan.setAside);
}

void RestoreMoves::check(const RestorePlan& plan) const {
    requireRegularFileOrNothing(target_, inTarget(journal()));
    for (const auto& folder : plan.folders)
        requireClearWay(target_, folder);
    for (const auto& file : plan.setAside) {
        requireRegularFileOrNothing(target_, file);
        requireRegularFileOrNothing(target_, inTarget(replaced() / file));
    }
    for (const auto& file : plan.placed) {
        requireRegularFileOrNothing(target_, inTarget(incoming() / file));
        requireRegularFileOrNothing(target_, file);
    }
}

fs::path RestoreMoves::inTarget(const fs::path& path) const {
    return path.lexically_relative(target_);
}

// Both ways are checked right before the rename, and only a regular file moves: a link in
// either would make the move reach outside the data folder or its staging folder.
void RestoreMoves::moveFile(const fs::path& from, const fs::path& to) const {
    requireRegularFileOrNothing(target_, inTarget(from));
    requireRegularFileOrNothing(target_, inTarget(to));
    fs::rename(from, to);
}

// Each missing folder on the way is made here, none through a link.
void RestoreMoves::createFolders(const fs::path& relative) const {
    fs::path folder;
    for (const auto& part : relative) {
        folder /= part;
        requireClearWay(target_, folder);
        const fs::path path = target_ / folder;
        if (!platform::createPrivateDirectory(path) && !fs::is_directory(fs::symlink_status(path)))
            throw fs::filesystem_error("Cannot create folder", path,
                                       std::make_error_code(std::errc::not_a_directory));
    }
}

// A file that is also placed and whose new content has left new/ is in place already: what
// is at its name then is the new file, not one to set aside.
void RestoreMoves::setAside(const fs::path& relative, const RestorePlan& plan) const {
    const fs::path current = target_ / relative;
    const fs::path aside = replaced() / relative;
    const bool placedToo =
        std::find(plan.placed.begin(), plan.placed.end(), relative) != plan.placed.end();
    if (!isThere(current) || isThere(aside) || (placedToo && !isThere(incoming() / relative)))
        return;
    if (fs::is_directory(fs::symlink_status(current)))
        throw fs::filesystem_error("Cannot replace a folder with a file", current,
                                   std::make_error_code(std::errc::is_a_directory));
    createFolders(inTarget(aside.parent_path()));
    moveFile(current, aside);
}

void RestoreMoves::markCommitted(const Step& step) const {
    if (step)
        step("mark committed");
    platform::UniqueFile mark = platform::createPrivateFile(commitMark());
    if (!mark && errno != EEXIST)
        throw fs::filesystem_error("Cannot write file", commitMark(),
                                   std::error_code(errno, std::generic_category()));
    if (mark && std::fclose(mark.release()) != 0)
        throw fs::filesystem_error("Cannot write file", commitMark(),
                                   std::error_code(errno, std::generic_category()));
    platform::syncFolder(root_);
}

bool RestoreMoves::committed() const {
    return isThere(commitMark());
}

void RestoreMoves::place(const RestorePlan& plan, const Step& step) const {
    for (const auto& file : plan.placed) {
        announce(step, "place", file);
        if (isThere(incoming() / file))
            moveFile(incoming() / file, target_ / file);
    }
    syncFolders(target_, plan.folders);
    syncFolders(target_, plan.placed);
}

void RestoreMoves::undo(const RestorePlan& plan) const {
    // without the mark, a crash while undoing is undone again, never finished
    fs::remove(commitMark());
    platform::syncFolder(root_);
    for (auto it = plan.placed.rbegin(); it != plan.placed.rend(); ++it)
        if (!isThere(incoming() / *it) && isThere(target_ / *it))
            moveFile(target_ / *it, incoming() / *it);
    for (auto it = plan.setAside.rbegin(); it != plan.setAside.rend(); ++it)
        if (isThere(replaced() / *it))
            moveFile(replaced() / *it, target_ / *it);
    for (auto it = plan.folders.rbegin(); it != plan.folders.rend(); ++it) {
        requireClearWay(target_, *it);
        const fs::path folder = target_ / *it;
        if (fs::is_directory(fs::symlink_status(folder)) && fs::is_empty(folder))
            fs::remove(folder);
    }
    syncFolders(target_, plan.folders);
    syncFolders(target_, plan.setAside);
    syncFolders(target_, plan.placed);
}

// The journal goes first: a staging folder without one holds nothing that is still needed.
void RestoreMoves::finish(const Step& step) const {
    if (step)
        step("remove journal");
    if (fs::remove(journal()))
        platform::syncFolder(root_);
    if (step)
        step("remove staging folder");
    fs::remove_all(root_);
    platform::syncFolder(target_);
}

// Syncs the folder of each path and every folder above it up to base, so that the entries
// made in them (files renamed, folders created) are on the disk.
void RestoreMoves::syncFolders(const fs::path& base, const std::vector<fs::path>& relatives) const {
    std::set<fs::path> folders;
    for (const auto& relative : relatives)
        for (fs::path folder = relative.parent_path(); !folder.empty();
             folder = folder.parent_path())
            folders.insert(folder);
    for (const auto& folder : folders)
        if (fs::is_directory(base / folder))
            platform::syncFolder(base / folder);
    if (!relatives.empty() && fs::is_directory(base))
        platform::syncFolder(base);
}

} // namespace corvanta
