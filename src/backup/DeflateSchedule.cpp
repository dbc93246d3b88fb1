#include "backup/DeflateSchedule.h"

#include "backup/DeflatedFileSource.h"
#include "backup/WorkerPool.h"

#include <algorithm>

namespace corvanta {

DeflateSchedule::DeflateSchedule(WorkerPool& pool)
    : pool_(pool) {}

// Two blocks per thread, so that no thread waits for libzip to catch up.
std::size_t DeflateSchedule::blocksAhead() const {
    return 2 * std::size_t{pool_.size()};
}

void DeflateSchedule::add(DeflatedFileSource* source) {
    sources_.push_back(source);
}

// libzip reads members in order, so the search starts at the member read last; a source
// read again from the start is found behind it.
std::size_t DeflateSchedule::indexOf(const DeflatedFileSource* source) const {
    auto from = sources_.begin() + static_cast<std::ptrdiff_t>(current_);
    auto found = std::find(from, sources_.end(), source);
    if (found == sources_.end())
        found = std::find(sources_.begin(), from, source);
    return static_cast<std::size_t>(found - sources_.begin());
}

void DeflateSchedule::reading(const DeflatedFileSource* source) {
    current_ = indexOf(source);
    std::size_t underWay = 0;
    for (std::size_t i = current_; i < sources_.size(); ++i)
        underWay += sources_[i]->blocksUnderWay();
    std::size_t budget = blocksAhead() - std::min(blocksAhead(), underWay);
    for (std::size_t i = current_; i < sources_.size() && budget > 0; ++i)
        sources_[i]->submitAhead(budget);
}

} // namespace corvanta
