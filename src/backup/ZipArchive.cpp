/*
 * Reads and writes ZIP archives through libzip, turning its error returns into ZipError. For
 * writing, addFile() registers a source with libzip and hands it to a schedule that works on a
 * thread pool; the archive itself is written when close() calls zip_close(). An archive destroyed
 * before that is discarded. The sources stay in sources_ until the object goes, because close()
 * needs their sizes, their progress and any failure they kept.
 */
#include "backup/ZipArchive.h"

#include "backup/DeflateSchedule.h"
#include "backup/DeflatedFileSource.h"
#include "backup/WorkerPool.h"
#include "backup/ZipError.h"
#include "common/PathText.h"
#include "common/Platform.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <thread>
#include <zip.h>

namespace corvanta {

void ZipArchive::Discard::operator()(zip_t* archive) const {
    zip_discard(archive);
}

namespace {

// The end-of-central-directory record of an archive without members. libzip removes the
// file instead of writing an archive with no members, but a backup of an empty data folder
// is still a valid, restorable archive.
void writeEmptyArchive(const std::filesystem::path& file) {
    // The initialiser sets the 4 signature bytes and zeroes the other 18 of the 22, which gives no
    // members, no directory and no comment.
    std::array<char, 22> record{'P', 'K', 5, 6};
    platform::UniqueFile out = platform::openFile(file, "wb");
    const bool written =
        out && std::fwrite(record.data(), 1, record.size(), out.get()) == record.size();
    // fclose() flushes the buffer, so a full disk may show only here. release() comes first, so
    // that the handle is not closed a second time.
    if (!written || std::fclose(out.release()) != 0)
        throw std::filesystem::filesystem_error("Cannot write the archive", file,
                                                std::error_code(errno, std::generic_category()));
}

} // namespace

ZipArchive::ZipArchive(zip_t* archive, std::filesystem::path file)
    : archive_(archive)
    , file_(std::move(file)) {}

// Defaulted here and not in the header, because the unique_ptr members need the complete
// WorkerPool and DeflateSchedule types.
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::open(const std::filesystem::path& file, int flags) {
    int code = ZIP_ER_OK;
    zip_t* archive = zip_open(utf8Text(file).c_str(), flags, &code);
    // Without an archive there is no handle to ask for the error, so it comes from the code
    // zip_open() stored.
    if (!archive)
        throw ZipError::fromCode(code, utf8Text(file));
    return ZipArchive(archive, file);
}

ZipArchive ZipArchive::openForReading(const std::filesystem::path& file) {
    return open(file, ZIP_RDONLY);
}

ZipArchive ZipArchive::create(const std::filesystem::path& file) {
    // libzip writes its output with the permissions of the file it replaces
    platform::createEmptyPrivateFile(file);
    return open(file, ZIP_CREATE | ZIP_TRUNCATE);
}

// Reads the error kept in the archive handle, so call it straight after the failed call, while
// archive_ still holds the handle.
ZipError ZipArchive::lastError() const {
    return ZipError::fromError(zip_get_error(archive_.get()));
}

zip_uint64_t ZipArchive::memberCount() const {
    // Without flags the count includes members added but not yet written, which close() relies on.
    zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count < 0)
        throw lastError();
    return static_cast<zip_uint64_t>(count);
}

std::string ZipArchive::memberName(zip_uint64_t index) const {
    const char* name = zip_get_name(archive_.get(), index, ZIP_FL_ENC_GUESS);
    if (!name)
        throw lastError();
    return name;
}

std::uint64_t ZipArchive::memberSize(zip_uint64_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_.get(), index, 0, &st) < 0)
        throw lastError();
    // Gives 0 when libzip does not know the size, so 0 does not prove that the member is empty.
    return (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
}

ZipMemberReader ZipArchive::openMember(zip_uint64_t index) const {
    return ZipMemberReader(archive_.get(), index);
}

std::uint64_t ZipArchive::addFile(const std::string& memberName,
                                  const std::filesystem::path& source, std::time_t mtime) {
    // Made at the first added file, so an archive that is only read starts no threads.
    // hardware_concurrency() may return 0, which WorkerPool raises to 1.
    if (!pool_) {
        pool_ = std::make_unique<WorkerPool>(std::thread::hardware_concurrency());
        schedule_ = std::make_unique<DeflateSchedule>(*pool_);
    }
    auto content = std::make_shared<DeflatedFileSource>(source, *schedule_);
    zip_source_t* data = DeflatedFileSource::open(archive_.get(), content);
    if (!data)
        throw ZipError::fromError(zip_get_error(archive_.get()), utf8Text(source));
    zip_int64_t index = zip_file_add(archive_.get(), memberName.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // libzip takes the source over only when zip_file_add() succeeds; after a failure it is
        // still ours to free.
        zip_source_free(data);
        throw lastError();
    }
    // The data comes DEFLATE-compressed, the member's own method, so libzip copies it as it is.
    auto member = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_.get(), member, ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_mtime(archive_.get(), member, mtime, 0) < 0)
        throw lastError();
    // The schedule gets a bare pointer, so the owning pointer is stored first.
    sources_.push_back(content);
    schedule_->add(content.get());
    return content->size();
}

void ZipArchive::close(const ProgressReporter& report) {
    if (memberCount() == 0) {
        // Discards the libzip handle without writing, before the file is written by hand.
        archive_.reset();
        writeEmptyArchive(file_);
        return;
    }
    // Summed before writing starts, so every report has the final total: with files of 300 and 100
    // bytes, the end of the first is reported as 300 of 400.
    std::uint64_t total = 0;
    for (const auto& source : sources_)
        total += source->size();
    std::uint64_t done = 0;
    // The callbacks hold references to done and report, which live only as long as this call, so
    // they must not run after zip_close() returns.
    for (const auto& source : sources_)
        source->setProgress([&done, total, &report](std::uint64_t bytes) {
            done += bytes;
            if (report)
                report(done, total);
        });
    if (zip_close(archive_.get()) < 0) {
        // A source's own failure says more than the libzip error it led to, so it goes first. The
        // archive is still open after a failed zip_close() and stays with archive_, which discards
        // it.
        rethrowSourceFailure();
        throw lastError();
    }
    static_cast<void>(archive_.release()); // zip_close freed it
}

// Throws the first failure in the order the files were added, and returns normally when no source
// has one.
void ZipArchive::rethrowSourceFailure() const {
    for (const auto& source : sources_)
        if (auto failure = source->failure())
            std::rethrow_exception(failure);
}

} // namespace corvanta
