#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace corvanta {

// Writes a file whole or not at all: the bytes go to a temporary file with a unique name in
// the target's folder, which commit() moves onto the target in one rename. Until then a file
// already at the target stays untouched; an uncommitted temporary file is removed.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Throws std::runtime_error naming the target and the system's reason.
    void write(std::span<const std::uint8_t> bytes);
    void commit();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool written_ = false;
    bool committed_ = false;
};

} // namespace corvanta
