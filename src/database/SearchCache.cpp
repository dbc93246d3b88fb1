#include "database/SearchCache.h"

#include <algorithm>

namespace corvanta {

namespace {

// Sets of a few recent texts and date ranges: enough for typing and deleting a key again,
// while a long session's sets do not pile up (each is up to an eighth of a byte per id).
// The least recently used goes first, so that a date range kept while typing stays.
constexpr std::size_t keptSets = 8;
// Orders of the few sorts last used: each is eight bytes per document.
constexpr std::size_t keptOrders = 3;

} // namespace

bool SearchCache::follow(const void* connection, std::int64_t dataVersion, std::int64_t changes) {
    const bool another = connection != connection_;
    if (!another && dataVersion == dataVersion_ && changes == changes_)
        return false;
    sets_.clear();
    orders_.clear();
    connection_ = connection;
    dataVersion_ = dataVersion;
    changes_ = changes;
    return another;
}

const SearchHits& SearchCache::set(const std::string& key,
                                   const std::function<SearchHits()>& make) {
    if (const auto found = sets_.find(key); found != sets_.end()) {
        found->second.lastUse = ++uses_;
        return found->second.hits;
    }
    if (sets_.size() >= keptSets)
        sets_.erase(std::min_element(sets_.begin(), sets_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        }));
    SearchHits made = make();
    auto& kept = sets_[key];
    kept = {std::move(made), ++uses_};
    return kept.hits;
}

const std::vector<std::int64_t>&
SearchCache::order(int key, const std::function<std::vector<std::int64_t>()>& make) {
    if (const auto found = orders_.find(key); found != orders_.end())
        return found->second;
    if (orders_.size() >= keptOrders)
        orders_.clear();
    return orders_.emplace(key, make()).first->second;
}

} // namespace corvanta
