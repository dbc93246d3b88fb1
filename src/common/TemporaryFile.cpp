#include "common/TemporaryFile.h"

#include "common/PathText.h"
#include "common/Platform.h"
#include "common/UniqueName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace corvanta {

namespace {

std::string lastSystemError() {
    const int code = errno;
    return code != 0 ? std::strerror(code) : "the write did not complete";
}

} // namespace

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

void TemporaryFile::fail(const std::string& reason) const {
    throw std::runtime_error("Cannot write " + utf8Text(target_) + ": " + reason);
}

void TemporaryFile::write(std::span<const std::uint8_t> bytes) {
    errno = 0;
    platform::UniqueFile out = platform::openFile(path_, "wb");
    if (!out)
        fail(lastSystemError());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    if (std::fclose(out.release()) != 0 || !written)
        fail(lastSystemError());
}

void TemporaryFile::commit() {
    std::error_code error;
    std::filesystem::rename(path_, target_, error);
    if (error)
        fail(error.message());
    committed_ = true;
}

} // namespace corvanta
