#include "common/TemporaryFile.h"

#include "common/PathText.h"
#include "common/Platform.h"
#include "common/WorkFiles.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace corvanta {

TemporaryFile::TemporaryFile(std::filesystem::path target, Access access)
    : target_(std::move(target)) {
    // a short name of its own, so that a long target name cannot make it too long
    for (;;) {
        path_ = newWorkFileName(target_.parent_path());
        out_ = access == Access::OwnerOnly ? platform::createPrivateFile(path_)
                                           : platform::createNewFile(path_);
        if (out_)
            return;
        if (errno != EEXIST)
            fail(std::generic_category().message(errno));
    }
}

TemporaryFile::~TemporaryFile() {
    out_.reset();
    if (committed_)
        return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void TemporaryFile::fail(const std::string& reason) const {
    throw std::runtime_error("Cannot write " + utf8Text(target_) + ": " + reason);
}

void TemporaryFile::failWriting(int error, std::uintmax_t bytesNeeded) const {
    fail(writeFailureText(error, target_.parent_path(), bytesNeeded));
}

void TemporaryFile::append(const char* data, std::size_t size, std::uintmax_t bytesNeeded) {
    if (!out_)
        fail("the file was closed");
    errno = 0;
    if (std::fwrite(data, 1, size, out_.get()) != size)
        failWriting(errno, bytesNeeded);
    written_ += size;
}

void TemporaryFile::write(std::span<const std::uint8_t> bytes) {
    append(reinterpret_cast<const char*>(bytes.data()), bytes.size(), bytes.size());
    closeWritten();
}

void TemporaryFile::copyFrom(const std::filesystem::path& source) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        throw std::runtime_error("Cannot read " + utf8Text(source) + ": not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(source, error);
    platform::UniqueFile in = platform::openFile(source, "rb");
    if (!in)
        throw std::runtime_error("Cannot read " + utf8Text(source) + ": " +
                                 std::generic_category().message(errno));
    std::array<char, 1 << 16> buffer{};
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in.get()))
        append(buffer.data(), count, size);
    if (std::ferror(in.get()))
        throw std::runtime_error("Cannot read " + utf8Text(source) + ": " +
                                 std::generic_category().message(errno));
    closeWritten();
}

// On the disk before the rename: otherwise a power cut could leave the target's name on a
// file whose data never reached it.
void TemporaryFile::closeWritten() {
    std::FILE* out = out_.release();
    errno = 0;
    const bool flushed = platform::flushToDisk(out);
    const int error = errno;
    if (std::fclose(out) != 0 || !flushed)
        failWriting(flushed ? errno : error, written_);
    synced_ = true;
}

void TemporaryFile::commit() {
    out_.reset(); // filled by a writer of its own, which opened it by name
    try {
        if (!synced_)
            platform::syncFile(path_);
        std::filesystem::rename(path_, target_);
    } catch (const std::filesystem::filesystem_error& e) {
        fail(writeFailureText(e.code().value(), target_.parent_path(), 0));
    }
    committed_ = true;
    try {
        platform::syncFolder(target_.parent_path().empty() ? "." : target_.parent_path());
    } catch (const std::filesystem::filesystem_error&) {
        // the file is in place; a folder that cannot be synced only leaves the rename to
        // the system's own schedule
    }
}

} // namespace corvanta
