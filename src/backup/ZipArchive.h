#pragma once

#include "backup/ZipHandles.h"

#include "backup/ZipError.h"
#include "backup/ZipMemberReader.h"
#include "common/SystemServices.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvanta {

// An open ZIP archive (libzip's zip_t), discarded unless close() wrote it.
class DeflateSchedule;
class DeflatedFileSource;
class WorkerPool;

class ZipArchive {
public:
    // Throws ZipError; its code tells a file that is no archive (ZIP_ER_NOZIP) from others.
    static ZipArchive openForReading(const std::filesystem::path& file);
    // A new, empty archive whose file only its owner may read (it holds the key file);
    // nothing is written to the file before close().
    static ZipArchive create(const std::filesystem::path& file);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    zip_uint64_t memberCount() const;
    std::string memberName(zip_uint64_t index) const;
    // uncompressed bytes
    std::uint64_t memberSize(zip_uint64_t index) const;
    ZipMemberReader openMember(zip_uint64_t index) const;

    // Adds the file's content, DEFLATE-compressed at the default level and dated with
    // mtime; returns its size. The content is read only when the archive is closed.
    std::uint64_t addFile(const std::string& memberName, const std::filesystem::path& source,
                          std::time_t mtime);

    // Compresses and writes the archive to its file, reporting the bytes of the members'
    // content done out of their total. A failure to read a source rethrows that failure.
    void close(const ProgressReporter& report = {});

private:
    struct Discard {
        void operator()(zip_t* archive) const;
    };

    ZipArchive(zip_t* archive, std::filesystem::path file);
    static ZipArchive open(const std::filesystem::path& file, int flags);
    ZipError lastError() const;
    void rethrowSourceFailure() const;

    // in this order, so that libzip's sources go before the threads they wait for
    std::unique_ptr<WorkerPool> pool_;
    std::unique_ptr<DeflateSchedule> schedule_;
    std::vector<std::shared_ptr<DeflatedFileSource>> sources_;
    std::unique_ptr<zip_t, Discard> archive_;
    std::filesystem::path file_;
};

} // namespace corvanta
