#include "backup/RestoreStaging.h"

#include "common/PathText.h"
#include "common/Platform.h"
#include "common/UniqueName.h"

#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

RestoreMoves::Step& stepHook() {
    static RestoreMoves::Step hook;
    return hook;
}

void step(const std::string& description) {
    if (stepHook())
        stepHook()(description);
}

fs::path newStagingFolder(const fs::path& target) {
    fs::path root;
    do
        root = target / uniqueName(RestoreMoves::PREFIX);
    while (!platform::createPrivateDirectory(root));
    return root;
}

} // namespace

void setRestoreStepHook(RestoreMoves::Step hook) {
    stepHook() = std::move(hook);
}

RestoreStaging::RestoreStaging(fs::path target)
    : target_(std::move(target))
    , moves_(target_, newStagingFolder(target_)) {
    fs::create_directory(moves_.incoming());
    fs::create_directory(moves_.replaced());
}

RestoreStaging::~RestoreStaging() {
    if (done_ || keep_)
        return;
    try {
        moves_.finish();
    } catch (const std::exception&) {
        // the next start removes what is left, or settles it from its journal
    }
}

fs::path RestoreStaging::fileSlot(const fs::path& relative) {
    step("stage " + utf8GenericText(relative));
    fs::path slot = moves_.incoming() / relative;
    fs::create_directories(slot.parent_path());
    if (fileSet_.insert(relative).second)
        files_.push_back(relative);
    return slot;
}

void RestoreStaging::addFolder(const fs::path& relative) {
    fs::create_directories(moves_.incoming() / relative);
    folders_.push_back(relative);
}

bool RestoreStaging::holdsFile(const fs::path& relative) const {
    return fileSet_.contains(relative);
}

fs::path RestoreStaging::stagedPath(const fs::path& relative) const {
    return moves_.incoming() / relative;
}

void RestoreStaging::retire(const fs::path& relative) {
    retired_.push_back(relative);
}

void RestoreStaging::commit() {
    const RestorePlan planned = plan();
    moves_.check(planned);
    syncIncoming();
    step("write journal");
    writeRestoreJournal(moves_.journal(), planned);
    platform::syncFolder(target_); // the staging folder's own entry
    try {
        moves_.prepare(planned, step);
        moves_.markCommitted(step);
        moves_.place(planned, step);
    } catch (...) {
        undo(planned);
        throw;
    }
    done_ = true;
    try {
        moves_.finish(step);
    } catch (const std::exception&) {
        // The data is restored and on the disk; the next start removes what is left.
    }
}

// Everything the commit will do, checked against the target folder before anything moves:
// a folder in the way of a file, or a file in the way of a folder, fails the restore here.
RestorePlan RestoreStaging::plan() const {
    RestorePlan plan;
    std::set<fs::path> seen;
    auto needFolder = [&](const fs::path& relative) {
        fs::path folder;
        for (const auto& component : relative) {
            folder /= component;
            if (!seen.insert(folder).second)
                continue;
            fs::file_status status = fs::status(target_ / folder);
            if (!fs::exists(status))
                plan.folders.push_back(folder);
            else if (!fs::is_directory(status))
                throw fs::filesystem_error("Cannot create folder", target_ / folder,
                                           std::make_error_code(std::errc::not_a_directory));
        }
    };
    auto replaces = [&](const fs::path& relative) {
        fs::file_status status = fs::symlink_status(target_ / relative);
        if (!fs::exists(status))
            return false;
        if (fs::is_directory(status))
            throw fs::filesystem_error("Cannot replace a folder with a file", target_ / relative,
                                       std::make_error_code(std::errc::is_a_directory));
        return true;
    };
    for (const auto& folder : folders_)
        needFolder(folder);
    for (const auto& file : files_) {
        needFolder(file.parent_path());
        if (replaces(file))
            plan.setAside.push_back(file);
        plan.placed.push_back(file);
    }
    for (const auto& file : retired_)
        if (replaces(file))
            plan.setAside.push_back(file);
    return plan;
}

// The staged files are synced by their writer; their folders' entries are synced here.
void RestoreStaging::syncIncoming() const {
    std::set<fs::path> folders{moves_.root(), moves_.incoming()};
    auto addAncestors = [&](fs::path relative) {
        for (; !relative.empty(); relative = relative.parent_path())
            folders.insert(moves_.incoming() / relative);
    };
    for (const auto& file : files_)
        addAncestors(file.parent_path());
    for (const auto& folder : folders_)
        addAncestors(folder);
    for (const auto& folder : folders)
        platform::syncFolder(folder);
}

// If even that fails, the journal stays, and the next start finishes the job.
void RestoreStaging::undo(const RestorePlan& plan) noexcept {
    try {
        moves_.undo(plan);
    } catch (const std::exception&) {
        keep_ = true;
    }
}

} // namespace corvanta
