#pragma once

#include "backup/RestoreJournal.h"

#include <filesystem>
#include <functional>
#include <string>

namespace corvanta {

// The staging folder of one restore inside the data folder, and the moves of its commit
// between the two. The new files wait in new/, the files they replace go to old/. Each move
// looks first where its file is, so that finishing or undoing a commit that was cut short at
// any point, even more than once, ends in one whole state: all new or all as before.
class RestoreMoves {
public:
    // Called before each file operation with a short description of it ("place secret.key").
    using Step = std::function<void(const std::string& description)>;

    // Staging folders are named with this prefix.
    static const char* const PREFIX;

    RestoreMoves(std::filesystem::path target, std::filesystem::path root);

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path incoming() const { return root_ / "new"; }
    std::filesystem::path replaced() const { return root_ / "old"; }
    std::filesystem::path journal() const { return root_ / "journal"; }
    // Present once every file to be replaced is aside: from then on the commit goes forward.
    std::filesystem::path commitMark() const { return root_ / "committed"; }

    // Checks, before anything moves, that no move of the plan would go through a link or move
    // anything but a regular file; throws LinkRefused naming the entry in the way.
    void check(const RestorePlan& plan) const;
    // Creates the folders and sets the files to be replaced aside.
    void prepare(const RestorePlan& plan, const Step& step = {}) const;
    void markCommitted(const Step& step = {}) const;
    bool committed() const;
    // Moves the new files in.
    void place(const RestorePlan& plan, const Step& step = {}) const;
    // Puts the data folder back as it was before prepare().
    void undo(const RestorePlan& plan) const;
    // Removes the journal, then the staging folder with the replaced files.
    void finish(const Step& step = {}) const;

private:
    std::filesystem::path inTarget(const std::filesystem::path& path) const;
    void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) const;
    void createFolders(const std::filesystem::path& relative) const;
    void setAside(const std::filesystem::path& relative, const RestorePlan& plan) const;
    void syncFolders(const std::filesystem::path& base,
                     const std::vector<std::filesystem::path>& relatives) const;

    std::filesystem::path target_;
    std::filesystem::path root_;
};

} // namespace corvanta
