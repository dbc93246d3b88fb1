#pragma once

#include "common/Platform.h"

#include <filesystem>
#include <optional>

namespace corvanta {

// The claim of one running copy of the program on a data folder: an exclusive lock on the
// folder's lock file, held while the object lives. A copy that died, however it ended, holds
// nothing any more.
class InstanceLock {
public:
    // The lock file's name inside the data folder.
    static const char* const FILE_NAME;

    // The lock on the folder (which must exist); nullopt when another process holds it.
    // Throws std::filesystem::filesystem_error when the lock file cannot be opened.
    static std::optional<InstanceLock> take(const std::filesystem::path& folder);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(platform::LockHandle handle)
        : handle_(handle) {}

    platform::LockHandle handle_ = -1;
};

} // namespace corvanta
