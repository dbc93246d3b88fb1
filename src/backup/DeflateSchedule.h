#pragma once

#include <cstddef>
#include <vector>

namespace corvanta {

class DeflatedFileSource;
class WorkerPool;

// Keeps the worker pool busy across an archive's members. libzip reads its members one after
// another; without a look ahead, a folder of small files would be compressed one file at a
// time. The schedule lets the members after the one being read start their blocks early, so
// that many small files are compressed side by side like the blocks of one large file, with
// the same bound on the blocks under way.
class DeflateSchedule {
public:
    explicit DeflateSchedule(WorkerPool& pool);
    DeflateSchedule(const DeflateSchedule&) = delete;
    DeflateSchedule& operator=(const DeflateSchedule&) = delete;

    WorkerPool& pool() const { return pool_; }
    // The blocks under way at most, across all members.
    std::size_t blocksAhead() const;

    // Sources in member order; each must stay alive while the archive is written.
    void add(DeflatedFileSource* source);
    // Called by a source when libzip opens it or takes one of its blocks: tops the blocks
    // under way up again, the source's own first, then those of the members after it.
    void reading(const DeflatedFileSource* source);

private:
    std::size_t indexOf(const DeflatedFileSource* source) const;

    WorkerPool& pool_;
    std::vector<DeflatedFileSource*> sources_;
    std::size_t current_ = 0;
};

} // namespace corvanta
