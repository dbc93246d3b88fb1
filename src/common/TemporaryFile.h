#pragma once

#include "common/Platform.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace corvanta {

// A file written whole or not at all: its new content goes to a work file (WorkFiles.h)
// beside the target, created new so that no file or link already there is written through,
// and commit() puts it on the disk and moves it onto the target in one rename. Until then a
// file already at the target stays untouched; the work file is removed again unless it was
// committed, so a failure never leaves a half-written target.
//
//     TemporaryFile file(output);
//     file.write(bytes); // or copyFrom(source), or let a writer of its own fill file.path()
//     file.commit();
class TemporaryFile {
public:
    enum class Access {
        Usual,     // as the user's umask allows
        OwnerOnly, // readable and writable by its owner only, from its creation
    };

    // Throws std::runtime_error "Cannot write {target}: {the system's reason}" when the work
    // file cannot be created.
    explicit TemporaryFile(std::filesystem::path target, Access access = Access::Usual);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& target() const { return target_; }

    // These throw std::runtime_error "Cannot write {target}: {the reason}", the reason
    // "the disk is full" when it is.
    void write(std::span<const std::uint8_t> bytes);
    // The whole content of a regular file.
    void copyFrom(const std::filesystem::path& source);
    // Renames the written file onto the target, replacing any file there.
    void commit();

private:
    [[noreturn]] void fail(const std::string& reason) const;
    [[noreturn]] void failWriting(int error, std::uintmax_t bytesNeeded) const;
    void append(const char* data, std::size_t size, std::uintmax_t bytesNeeded);
    void closeWritten();

    std::filesystem::path target_;
    std::filesystem::path path_;
    platform::UniqueFile out_; // open until written through write() or copyFrom()
    std::uintmax_t written_ = 0;
    bool synced_ = false;
    bool committed_ = false;
};

} // namespace corvanta
