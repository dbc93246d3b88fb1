#pragma once

#include "common/SystemServices.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvanta {

class TemporaryFile;
class ZipArchive;

// Saves the per-user data folder (database, key file and assets) into one ZIP archive
// chosen by the user, and restores such an archive over it. Talks to the user through the
// installed SystemServices and prints its progress on standard output.
class BackupManager {
public:
    // Works on the given data folder, creating it.
    explicit BackupManager(std::filesystem::path appDir);

    // true when an archive was written
    bool create_backup();
    // false when declined or failed; after a successful restore the program starts again
    bool restore_backup();

    std::filesystem::path app_dir;
    std::vector<std::string> files_to_backup;

private:
    void writeArchive(const std::filesystem::path& destination,
                      const ProgressReporter& report) const;
    void addSource(ZipArchive& archive, const std::string& name,
                   std::vector<std::unique_ptr<TemporaryFile>>& snapshots) const;
    std::unique_ptr<TemporaryFile> snapshotOf(const std::filesystem::path& database) const;
    void addFolder(ZipArchive& archive, const std::filesystem::path& folder) const;
    void addMember(ZipArchive& archive, const std::filesystem::path& file) const;
    bool restoreFrom(const ZipArchive& archive, const std::filesystem::path& source) const;
};

} // namespace corvanta
