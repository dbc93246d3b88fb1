/*
 * Owns a platform lock handle that can be moved but not copied, with -1 standing for nothing held.
 * Moving leaves -1 in the source, so a lock passes to one owner, whose destructor releases it.
 */
#include "common/InstanceLock.h"

#include <utility>

namespace corvanta {

const char* const InstanceLock::FILE_NAME = ".corvanta.lock";

std::optional<InstanceLock> InstanceLock::take(const std::filesystem::path& folder) {
    const platform::LockHandle handle = platform::tryLockFile(folder / FILE_NAME);
    if (handle == -1)
        return std::nullopt;
    return InstanceLock(handle);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other's is taken over.
        platform::unlockFile(handle_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    platform::unlockFile(handle_);
}

} // namespace corvanta
