#include "database/SearchHits.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace corvanta {

namespace {

// The first `skip` ids of the words from..to (one way or the other) passed by, then up to
// `take` ids appended in the walk's direction.
template <class Words>
void walkBits(const Words& words, std::int64_t skip, std::int64_t take, bool backwards,
              std::vector<std::int64_t>& out) {
    const auto n = static_cast<std::ptrdiff_t>(words.size());
    for (std::ptrdiff_t k = 0; k < n && take > 0; ++k) {
        const std::ptrdiff_t w = backwards ? n - 1 - k : k;
        std::uint64_t word = words[static_cast<std::size_t>(w)];
        const int ones = std::popcount(word);
        if (skip >= ones) {
            skip -= ones;
            continue;
        }
        while (word != 0 && take > 0) {
            const int bit = backwards ? 63 - std::countl_zero(word) : std::countr_zero(word);
            word &= ~(std::uint64_t{1} << bit);
            if (skip > 0) {
                --skip;
                continue;
            }
            out.push_back(static_cast<std::int64_t>(w) * 64 + bit);
            --take;
        }
    }
}

// Rows offset..offset + limit of `count` in the asked order, as a walk from whichever end is
// nearer: the rows skipped from that end, the rows taken, and whether it is the back end (the
// rows then come out turned round). None when the range holds no row.
struct Walk {
    std::int64_t skip;
    std::int64_t take;
    bool backwards;
};

std::optional<Walk> walkFor(std::int64_t count, std::int64_t offset, std::int64_t limit,
                            bool descending) {
    const std::int64_t end = std::min(count, offset + limit);
    if (offset >= end)
        return std::nullopt;
    // Rows offset..end counted from the other end are count - end..count - offset.
    const std::int64_t fromFront = descending ? count - end : offset;
    const std::int64_t fromBack = count - (fromFront + (end - offset));
    const bool backwards = fromBack < fromFront;
    return Walk{backwards ? fromBack : fromFront, end - offset, backwards};
}

} // namespace

void SearchHits::insert(std::int64_t id) {
    if (id < 0)
        return;
    const auto word = static_cast<std::size_t>(id / 64);
    if (word >= bits_.size())
        bits_.resize(std::max(word + 1, bits_.size() * 2), 0);
    const std::uint64_t bit = std::uint64_t{1} << (id % 64);
    count_ += (bits_[word] & bit) == 0;
    bits_[word] |= bit;
}

bool SearchHits::contains(std::int64_t id) const {
    if (id < 0)
        return false;
    const auto word = static_cast<std::size_t>(id / 64);
    return word < bits_.size() && (bits_[word] >> (id % 64) & 1) != 0;
}

void SearchHits::keepOnly(const SearchHits& other) {
    count_ = 0;
    for (std::size_t w = 0; w < bits_.size(); ++w) {
        bits_[w] &= w < other.bits_.size() ? other.bits_[w] : 0;
        count_ += std::popcount(bits_[w]);
    }
}

void SearchHits::remove(const SearchHits& other) {
    count_ = 0;
    for (std::size_t w = 0; w < bits_.size(); ++w) {
        if (w < other.bits_.size())
            bits_[w] &= ~other.bits_[w];
        count_ += std::popcount(bits_[w]);
    }
}

std::vector<std::int64_t> SearchHits::ids() const {
    std::vector<std::int64_t> all;
    all.reserve(static_cast<std::size_t>(count_));
    walkBits(bits_, 0, count_, false, all);
    return all;
}

std::vector<std::int64_t> SearchHits::page(std::int64_t offset, std::int64_t limit,
                                           bool descending) const {
    std::vector<std::int64_t> ids;
    const std::optional<Walk> walk = walkFor(count_, offset, limit, descending);
    if (!walk)
        return ids;
    walkBits(bits_, walk->skip, walk->take, walk->backwards, ids);
    if (walk->backwards != descending)
        std::reverse(ids.begin(), ids.end());
    return ids;
}

std::vector<std::int64_t> SearchHits::pageOf(const std::vector<std::int64_t>& order,
                                             std::int64_t offset, std::int64_t limit,
                                             bool descending) const {
    std::vector<std::int64_t> ids;
    const std::optional<Walk> walk = walkFor(count_, offset, limit, descending);
    if (!walk)
        return ids;
    std::int64_t skip = walk->skip;
    std::int64_t take = walk->take;
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    for (std::ptrdiff_t k = 0; k < n && take > 0; ++k) {
        const std::int64_t id = order[static_cast<std::size_t>(walk->backwards ? n - 1 - k : k)];
        if (!contains(id))
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        ids.push_back(id);
        --take;
    }
    if (walk->backwards != descending)
        std::reverse(ids.begin(), ids.end());
    return ids;
}

} // namespace corvanta
