#pragma once

#include <filesystem>
#include <set>
#include <vector>

namespace corvanta {

// Makes a restore all or nothing. Members are written into a staging folder inside the
// target folder (so that moving them into place is a rename on the same file system);
// commit() then sets the files they replace aside, moves the new ones in and, should any
// step fail, puts everything back as it was. The staging folder, with the replaced files,
// goes when the object does.
class RestoreStaging {
public:
    explicit RestoreStaging(std::filesystem::path target);
    ~RestoreStaging();
    RestoreStaging(const RestoreStaging&) = delete;
    RestoreStaging& operator=(const RestoreStaging&) = delete;

    // Where the content of the file that belongs at target/relative is to be written.
    std::filesystem::path fileSlot(const std::filesystem::path& relative);
    void addFolder(const std::filesystem::path& relative);
    bool holdsFile(const std::filesystem::path& relative) const;
    // A file to be removed from the target folder on commit, when it is there.
    void retire(const std::filesystem::path& relative);

    // Moves everything into place; on failure leaves the target folder unchanged and throws.
    void commit();

private:
    void ensureFolder(const std::filesystem::path& relative);
    void setAside(const std::filesystem::path& relative);
    void place(const std::filesystem::path& relative);
    void rollBack() noexcept;

    std::filesystem::path target_;
    std::filesystem::path root_;
    std::filesystem::path incoming_;
    std::filesystem::path replaced_;

    std::vector<std::filesystem::path> files_;
    std::set<std::filesystem::path> fileSet_;
    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> retired_;

    // what commit() has done so far, undone in reverse order on failure
    std::vector<std::filesystem::path> createdFolders_;
    std::vector<std::filesystem::path> setAside_;
    std::vector<std::filesystem::path> placed_;
};

} // namespace corvanta
