#pragma once

#include <filesystem>

namespace corvanta {

// A hidden file name beside a target, for writing the target's new content in full before
// it replaces the target in one rename. Whatever is at the name is removed again unless
// commit() moved it onto the target, so a failure never leaves a half-written target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Renames the written file onto the target, replacing any file there.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    bool committed_ = false;
};

} // namespace corvanta
