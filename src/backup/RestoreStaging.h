#pragma once

#include "backup/RestoreMoves.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace corvanta {

// Makes a restore all or nothing, also across a crash. Members are written into a staging
// folder inside the target folder (so that moving them into place is a rename on the same
// file system). commit() then writes a journal of its moves and puts it on the disk, sets
// the files they replace aside, marks the commit and moves the new files in; should a step
// fail, it puts everything back as it was. A commit cut short by a crash is finished or
// undone from its journal by recover_interrupted_restore(). The staging folder, with the
// replaced files, goes when the object does, unless putting things back failed: then it
// stays for recovery.
class RestoreStaging {
public:
    explicit RestoreStaging(std::filesystem::path target);
    ~RestoreStaging();
    RestoreStaging(const RestoreStaging&) = delete;
    RestoreStaging& operator=(const RestoreStaging&) = delete;

    // Where the content of the file that belongs at target/relative is to be written; the
    // writer syncs it to the disk.
    std::filesystem::path fileSlot(const std::filesystem::path& relative);
    void addFolder(const std::filesystem::path& relative);
    bool holdsFile(const std::filesystem::path& relative) const;
    // Where the staged content of target/relative waits until the commit.
    std::filesystem::path stagedPath(const std::filesystem::path& relative) const;
    // A file to be removed from the target folder on commit, when it is there.
    void retire(const std::filesystem::path& relative);

    // Moves everything into place; on failure leaves the target folder unchanged and throws.
    void commit();

private:
    RestorePlan plan() const;
    void syncIncoming() const;
    void undo(const RestorePlan& plan) noexcept;

    std::filesystem::path target_;
    RestoreMoves moves_;

    std::vector<std::filesystem::path> files_;
    std::set<std::filesystem::path> fileSet_;
    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> retired_;
    bool done_ = false;
    bool keep_ = false;
};

// Called before each file operation of a restore (staging a member, writing the journal,
// each move, the clean-up) with a short description of it, so that a test can stop the
// process at any of them; none is installed otherwise.
void setRestoreStepHook(RestoreMoves::Step hook);

} // namespace corvanta
