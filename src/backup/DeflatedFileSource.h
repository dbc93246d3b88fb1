#pragma once

#include "backup/DeflateBlock.h"
#include "common/Platform.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include <zip.h>

namespace corvanta {

class DeflateSchedule;

// A file handed to libzip already DEFLATE-compressed: its blocks are compressed side by side
// on a worker pool, a few ahead of the one libzip is reading (the schedule may start them
// while libzip still reads an earlier member), and come out joined in order as one stream,
// with the CRC-32 of the whole file combined from those of the blocks. libzip copies data
// whose compression method is the member's own as it is.
class DeflatedFileSource {
public:
    using Progress = std::function<void(std::uint64_t bytes)>;

    // Reads the file's size and permissions now and its content when libzip reads the source.
    DeflatedFileSource(std::filesystem::path file, DeflateSchedule& schedule);
    ~DeflatedFileSource();
    DeflatedFileSource(const DeflatedFileSource&) = delete;
    DeflatedFileSource& operator=(const DeflatedFileSource&) = delete;

    std::uint64_t size() const { return size_; }
    // Hears of each block's uncompressed bytes as libzip takes it.
    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // A libzip source reading this object, which it keeps alive until libzip frees it.
    static zip_source_t* open(zip_t* archive, const std::shared_ptr<DeflatedFileSource>& self);

    // The failure that made a read fail, with its own message; null when there was none.
    std::exception_ptr failure() const { return failure_; }

    // For the schedule: the blocks submitted and not yet taken by libzip, and submitting up
    // to `budget` more (lowering it by those submitted). A failure to read is kept until
    // libzip reads this source, so that it is reported for this file.
    std::size_t blocksUnderWay() const { return pending_.size(); }
    void submitAhead(std::size_t& budget) noexcept;

private:
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command);
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command);

    void start();
    void begin();
    zip_int64_t read(unsigned char* data, std::size_t length);
    bool takeNextBlock();
    void submitBlock();
    void rethrowAheadFailure() const;
    void finish() noexcept;
    zip_int64_t stat(void* data, zip_uint64_t length);
    zip_int64_t attributes(void* data, zip_uint64_t length);

    std::filesystem::path file_;
    DeflateSchedule& schedule_;
    Progress progress_;
    std::uint64_t size_ = 0;
    std::filesystem::perms permissions_ = std::filesystem::perms::none;

    platform::UniqueFile input_;
    bool started_ = false;
    std::size_t taken_ = 0; // blocks libzip has taken since the source was opened
    std::uint64_t submitted_ = 0;
    bool lastSubmitted_ = false;
    std::vector<unsigned char> window_; // the file's last bytes before the next block
    std::deque<std::future<DeflatedBlock>> pending_;
    std::vector<unsigned char> output_;
    std::size_t outputTaken_ = 0;
    std::uint32_t crc_ = 0;
    bool complete_ = false;

    zip_error_t error_{};
    std::exception_ptr failure_;
    std::exception_ptr aheadFailure_;
};

} // namespace corvanta
