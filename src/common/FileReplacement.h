#pragma once

#include <filesystem>
#include <optional>

namespace corvanta {

// A copy of a chosen file put at a name inside the data folder, all or nothing together with
// what the caller records about it (a setting naming it): until keep(), the file that was at
// the name comes back when the object goes, or the new copy goes when there was none. No
// link inside the data folder is followed, and no work file is left behind.
//
//     FileReplacement upload(dataFolder, "assets/company_logo_brand.png");
//     upload.copyFrom(chosen);
//     db.save_setting(key, utf8Text(upload.path()));
//     upload.keep();
class FileReplacement {
public:
    FileReplacement(std::filesystem::path folder, std::filesystem::path relative);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::filesystem::path& path() const { return target_; }

    // Copies the regular file whole to a work file, puts it on the disk and renames it into
    // place, keeping the earlier file aside. Throws LinkRefused for a link on the way (the
    // folders are made as needed), std::runtime_error "Cannot write {path}: {reason}" else.
    void copyFrom(const std::filesystem::path& source);
    // The new file stays; the earlier one goes.
    void keep();

private:
    void createFolders() const;
    void putBack() noexcept;

    std::filesystem::path folder_;
    std::filesystem::path relative_;
    std::filesystem::path target_;
    std::optional<std::filesystem::path> aside_; // a second name of the earlier file
    bool placed_ = false;
    bool kept_ = false;
};

} // namespace corvanta
