#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace corvanta {

// A file written whole or not at all: its new content goes to a hidden file with a unique
// name beside the target, and commit() moves that onto the target in one rename. Until then
// a file already at the target stays untouched; whatever is at the hidden name is removed
// again unless it was committed, so a failure never leaves a half-written target.
//
//     TemporaryFile file(output);
//     file.write(bytes); // or let a writer of its own fill file.path()
//     file.commit();
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Both throw std::runtime_error "Cannot write {target}: {the system's reason}".
    void write(std::span<const std::uint8_t> bytes);
    // Renames the written file onto the target, replacing any file there.
    void commit();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::filesystem::path target_;
    std::filesystem::path path_;
    bool committed_ = false;
};

} // namespace corvanta
