#pragma once

#include "backup/ZipError.h"
#include "backup/ZipMemberReader.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <zip.h>

namespace corvanta {

// An open ZIP archive (libzip's zip_t), discarded unless close() wrote it.
class ZipArchive {
public:
    // Throws ZipError; its code tells a file that is no archive (ZIP_ER_NOZIP) from others.
    static ZipArchive openForReading(const std::filesystem::path& file);
    // A new, empty archive; nothing is written to the file before close().
    static ZipArchive create(const std::filesystem::path& file);

    zip_uint64_t memberCount() const;
    std::string memberName(zip_uint64_t index) const;
    ZipMemberReader openMember(zip_uint64_t index) const;

    // Adds the file's content, DEFLATE-compressed and dated with mtime. The file is read
    // only when the archive is closed.
    void addFile(const std::string& memberName, const std::filesystem::path& source,
                 std::time_t mtime);

    // Writes the archive to its file.
    void close();

private:
    struct Discard {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };

    ZipArchive(zip_t* archive, std::filesystem::path file);
    static ZipArchive open(const std::filesystem::path& file, int flags);
    ZipError lastError() const;

    std::unique_ptr<zip_t, Discard> archive_;
    std::filesystem::path file_;
};

} // namespace corvanta
