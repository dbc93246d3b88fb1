#pragma once

#include <cstdint>
#include <vector>

namespace corvanta {

// A set of document ids, one bit each: the documents a search finds, those within its dates,
// those whose customer is gone. At a million documents a set is 125 KB, filled straight from
// an index walk, counted and intersected a word at a time; the ids are listed in order only
// when asked, as a sorted list of hundreds of thousands of ids costs more than the search.
class SearchHits {
public:
    void insert(std::int64_t id);
    bool contains(std::int64_t id) const;
    std::int64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Keeps only the ids also in other / leaves out the ids in other.
    void keepOnly(const SearchHits& other);
    void remove(const SearchHits& other);

    // Every id, ascending.
    std::vector<std::int64_t> ids() const;
    // Rows offset.. of the ids in ascending or descending order, at most limit of them.
    std::vector<std::int64_t> page(std::int64_t offset, std::int64_t limit, bool descending) const;
    // Rows offset.. of those ids of order (every listed id, ascending in one sort) that are in
    // this set, in the order or its reverse; walked from the nearer end.
    std::vector<std::int64_t> pageOf(const std::vector<std::int64_t>& order, std::int64_t offset,
                                     std::int64_t limit, bool descending) const;

private:
    std::vector<std::uint64_t> bits_;
    std::int64_t count_ = 0;
};

} // namespace corvanta
