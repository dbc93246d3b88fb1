/*
 * Writes bytes to a uniquely named sibling of the target, then renames it into place. Call write()
 * before commit(); the destructor uses two flags to remove a temporary file that was never
 * committed.
 */
#include "pdf/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace corvanta {

namespace {

std::string lastSystemError() {
    const int code = errno;
    return code != 0 ? std::strerror(code) : "the write did not complete";
}

std::filesystem::path uniqueSibling(const std::filesystem::path& target) {
    std::random_device random;
    // Two 32-bit draws fill 64 bits, printed as 16 hex digits: "a.pdf" becomes ".a.pdf.", the
    // digits, then ".tmp".
    const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(tag));
    // A leading dot keeps the half-written file out of most folder views.
    std::filesystem::path name = ".";
    name += target.filename();
    name += suffix;
    return target.parent_path() / name;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : target_(std::move(target))
    , temporary_(uniqueSibling(target_)) {}

AtomicFile::~AtomicFile() {
    if (written_ && !committed_) {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void AtomicFile::fail(const std::string& reason) const {
    throw std::runtime_error("Cannot write " + target_.string() + ": " + reason);
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
    // Set before opening, so a partial file is removed even when the write fails.
    written_ = true;
    errno = 0;
    std::ofstream out(temporary_, std::ios::binary | std::ios::trunc);
    if (!out)
        fail(lastSystemError());
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a full disk may only show in the check after it.
    out.close();
    if (!out)
        fail(lastSystemError());
}

void AtomicFile::commit() {
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error)
        fail(error.message());
    committed_ = true;
}

} // namespace corvanta
