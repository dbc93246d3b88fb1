#include "backup/TemporaryFile.h"

#include "backup/UniqueName.h"

#include <system_error>

namespace corvanta {

TemporaryFile::TemporaryFile(std::filesystem::path target)
    : target_(std::move(target)) {
    // a short name of its own, so that a long target name cannot make it too long
    do
        path_ = target_.parent_path() / uniqueName(".corvanta-");
    while (std::filesystem::exists(std::filesystem::symlink_status(path_)));
}

TemporaryFile::~TemporaryFile() {
    if (committed_)
        return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void TemporaryFile::commit() {
    std::filesystem::rename(path_, target_);
    committed_ = true;
}

} // namespace corvanta
