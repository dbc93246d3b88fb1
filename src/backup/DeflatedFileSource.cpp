/*
 * Feeds libzip one file as a member that is already compressed, block by block. libzip pulls
 * through a C callback: opening reaches start(), and each read copies from the current block until
 * takeNextBlock() fetches the next one from the front of a queue of results. The file is read in
 * order on the calling thread, while the pool compresses the blocks, and the schedule may ask for
 * blocks before libzip opens the member. Errors met that early are kept and thrown again once
 * libzip works on this member.
 */
#include "backup/DeflatedFileSource.h"

#include "backup/DeflateSchedule.h"
#include "backup/WorkerPool.h"
#include "common/PathText.h"
#include "common/Platform.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

// Large enough that priming each block with the previous window costs nearly nothing,
// small enough that a file of a few megabytes still spreads over several threads.
constexpr std::size_t BLOCK_BYTES = std::size_t{1024} * 1024;

constexpr zip_uint32_t REGULAR_FILE = 0100000;

[[noreturn]] void throwReadError(const fs::path& file, int error) {
    throw fs::filesystem_error("Cannot read file", file,
                               std::error_code(error, std::generic_category()));
}

} // namespace

// The size is taken once, here. Block boundaries, the choice of the last block and the size told
// to libzip all rest on it, so bytes appended to the file later are not read.
DeflatedFileSource::DeflatedFileSource(fs::path file, DeflateSchedule& schedule)
    : file_(std::move(file))
    , schedule_(schedule)
    , size_(fs::file_size(file_))
    , permissions_(fs::status(file_).permissions()) {
    // A file that cannot be read fails here, before the backup reports its member as taken.
    if (!platform::openFile(file_, "rb"))
        throwReadError(file_, errno);
    zip_error_init(&error_);
}

DeflatedFileSource::~DeflatedFileSource() {
    finish();
    zip_error_fini(&error_);
}

zip_source_t* DeflatedFileSource::open(zip_t* archive,
                                       const std::shared_ptr<DeflatedFileSource>& self) {
    // libzip keeps a plain pointer, so a shared_ptr on the heap holds the object alive until
    // ZIP_SOURCE_FREE. If no source was made, that command will not come and the holder is deleted
    // here.
    auto* holder = new std::shared_ptr<DeflatedFileSource>(self);
    zip_source_t* source = zip_source_function(archive, &DeflatedFileSource::callback, holder);
    if (!source)
        delete holder;
    return source;
}

zip_int64_t DeflatedFileSource::callback(void* state, void* data, zip_uint64_t length,
                                         zip_source_cmd_t command) {
    auto* holder = static_cast<std::shared_ptr<DeflatedFileSource>*>(state);
    // Handled before the object is touched, because deleting the holder may destroy it.
    if (command == ZIP_SOURCE_FREE) {
        delete holder;
        return 0;
    }
    DeflatedFileSource& self = **holder;
    // No exception may pass through libzip's C code. The exception itself is kept in failure_,
    // while error_ carries the code libzip asks for with ZIP_SOURCE_ERROR.
    try {
        return self.handle(data, length, command);
    } catch (const std::bad_alloc&) {
        self.failure_ = std::current_exception();
        zip_error_set(&self.error_, ZIP_ER_MEMORY, 0);
    } catch (...) {
        self.failure_ = std::current_exception();
        zip_error_set(&self.error_, ZIP_ER_READ, 0);
    }
    self.finish();
    return -1;
}

zip_int64_t DeflatedFileSource::handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the list. Seeking is not offered, so a second pass has to open the source
        // again.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_OPEN:
        start();
        return 0;
    case ZIP_SOURCE_READ:
        return read(static_cast<unsigned char*>(data), static_cast<std::size_t>(length));
    case ZIP_SOURCE_CLOSE:
        finish();
        return 0;
    case ZIP_SOURCE_STAT:
        return stat(data, length);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
        return attributes(data, length);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
    default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Blocks the schedule started ahead are kept unless libzip already took some of them: a
// source read a second time starts again from the file's first byte.
void DeflatedFileSource::start() {
    if (!started_ || taken_ > 0 || complete_) {
        finish();
        aheadFailure_ = nullptr;
        begin();
    }
    // Checked twice: first for a failure from blocks started before the open, then for one from
    // the blocks that reading() has just asked for.
    rethrowAheadFailure();
    schedule_.reading(this);
    rethrowAheadFailure();
}

void DeflatedFileSource::begin() {
    input_ = platform::openFile(file_, "rb");
    if (!input_)
        throwReadError(file_, errno);
    started_ = true;
    taken_ = 0;
    submitted_ = 0;
    lastSubmitted_ = false;
    window_.clear();
    output_.clear();
    outputTaken_ = 0;
    crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    complete_ = false;
}

// May run while libzip is reading another member, so a failure is stored for this member instead
// of thrown into that one. The budget is shared by reference across members and drops by one for
// each block handed to the pool.
void DeflatedFileSource::submitAhead(std::size_t& budget) noexcept {
    if (aheadFailure_)
        return;
    try {
        if (!started_)
            begin();
        for (; budget > 0 && !lastSubmitted_; --budget)
            submitBlock();
    } catch (...) {
        aheadFailure_ = std::current_exception();
    }
}

void DeflatedFileSource::rethrowAheadFailure() const {
    if (aheadFailure_)
        std::rethrow_exception(aheadFailure_);
}

void DeflatedFileSource::submitBlock() {
    // A file of 2.5 MiB gives blocks of 1, 1 and 0.5 MiB, the third being last; one of exactly 2
    // MiB gives two. An empty file still gives one block of length 0 marked last, which supplies
    // the end of the DEFLATE stream.
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(BLOCK_BYTES, size_ - submitted_));
    const bool last = submitted_ + length == size_;
    std::vector<unsigned char> buffer(window_.size() + length);
    std::copy(window_.begin(), window_.end(), buffer.begin());
    const std::size_t dictionary = window_.size();
    if (length > 0 && std::fread(buffer.data() + dictionary, 1, length, input_.get()) != length) {
        if (std::ferror(input_.get()))
            throwReadError(file_, errno);
        throw std::runtime_error(utf8Text(file_) + " became shorter while it was backed up");
    }
    // Taken before the buffer is moved into the task. The task owns its bytes, so the next block
    // can be read while this one is being compressed.
    const std::size_t kept = std::min(buffer.size(), DEFLATE_WINDOW);
    window_.assign(buffer.end() - static_cast<std::ptrdiff_t>(kept), buffer.end());
    pending_.push_back(schedule_.pool().submit([buffer = std::move(buffer), dictionary, last] {
        std::span<const unsigned char> all(buffer);
        return deflateBlock(all.first(dictionary), all.subspan(dictionary), last);
    }));
    submitted_ += length;
    lastSubmitted_ = last;
    // a file read to its end needs no handle while its blocks wait for libzip
    if (last)
        input_.reset();
}

bool DeflatedFileSource::takeNextBlock() {
    // the members after this one may hold the whole budget; this one always gets its next
    if (pending_.empty() && !lastSubmitted_) {
        std::size_t one = 1;
        submitAhead(one);
        rethrowAheadFailure();
    }
    if (pending_.empty()) {
        complete_ = true;
        return false;
    }
    DeflatedBlock block = pending_.front().get();
    pending_.pop_front();
    ++taken_;
    // Each block's CRC was computed on its own, so they must be combined in file order, each with
    // its uncompressed length.
    crc_ = static_cast<std::uint32_t>(
        crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.length)));
    output_ = std::move(block.data);
    outputTaken_ = 0;
    schedule_.reading(this);
    rethrowAheadFailure();
    // Only block.data was moved away; length still counts uncompressed bytes, so progress is
    // measured against the file's size.
    if (progress_ && block.length > 0)
        progress_(block.length);
    return true;
}

zip_int64_t DeflatedFileSource::read(unsigned char* data, std::size_t length) {
    // One call copies from a single block. With 20000 bytes left and requests of 8192, the calls
    // return 8192, 8192 and 3616, and the call after that moves on to the next block. Returning 0
    // tells libzip the data has ended.
    while (outputTaken_ == output_.size())
        if (!takeNextBlock())
            return 0;
    const std::size_t count = std::min(length, output_.size() - outputTaken_);
    std::memcpy(data, output_.data() + outputTaken_, count);
    outputTaken_ += count;
    return static_cast<zip_int64_t>(count);
}

// Waits for the blocks still under way, which read the buffers they were given.
void DeflatedFileSource::finish() noexcept {
    for (auto& block : pending_)
        block.wait();
    pending_.clear();
    input_.reset();
    // Makes the next start() begin afresh. complete_ and crc_ are left as they are, so a
    // ZIP_SOURCE_STAT after the close can still report the CRC.
    started_ = false;
}

zip_int64_t DeflatedFileSource::stat(void* data, zip_uint64_t length) {
    auto* st = static_cast<zip_stat_t*>(data);
    if (length < sizeof(zip_stat_t)) {
        zip_error_set(&error_, ZIP_ER_INVAL, 0);
        return -1;
    }
    zip_stat_init(st);
    // The size is that of the uncompressed file, while the method names the form the bytes are
    // already in.
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    st->size = size_;
    st->comp_method = ZIP_CM_DEFLATE;
    st->encryption_method = ZIP_EM_NONE;
    // the CRC is known once the whole file has been read
    if (complete_) {
        st->valid |= ZIP_STAT_CRC;
        st->crc = crc_;
    }
    return sizeof(zip_stat_t);
}

// The file's own permissions, as libzip records them for files it reads itself, and the
// "normal" compression flags of the default level.
zip_int64_t DeflatedFileSource::attributes(void* data, zip_uint64_t length) {
    auto* attributes = static_cast<zip_file_attributes_t*>(data);
    if (length < sizeof(zip_file_attributes_t)) {
        zip_error_set(&error_, ZIP_ER_INVAL, 0);
        return -1;
    }
    attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM |
                         ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES |
                         ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
    attributes->host_system = ZIP_OPSYS_UNIX;
    const auto mode = static_cast<zip_uint32_t>(permissions_ & fs::perms::mask);
    // Unix mode goes in the upper 16 bits: permissions 0644 become 0100644, stored as 0x81A40000.
    attributes->external_file_attributes = (REGULAR_FILE | mode) << 16;
    attributes->general_purpose_bit_flags = 0;
    // The mask marks bits 1 and 2 as the ones supplied here, both zero.
    attributes->general_purpose_bit_mask = 0x0006;
    return 0;
}

} // namespace corvanta
