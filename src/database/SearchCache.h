#pragma once

#include "database/SearchHits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvanta {

// What the document searches found and the orders they list in, kept while the data stays
// as it was: typing a longer text, scrolling and sorting again ask the same questions many
// times a second, and at a million documents reading an order once costs as much as dozens
// of pages of it.
class SearchCache {
public:
    // Forgets everything when the data differs from when it was kept: the connection's own
    // changes or another connection's commits (the engine's data_version), or the
    // connection is another one. True when the connection is another one.
    bool follow(const void* connection, std::int64_t dataVersion, std::int64_t changes);

    // The set kept under key, made by make the first time.
    const SearchHits& set(const std::string& key, const std::function<SearchHits()>& make);
    // Every listed document's id in one order, ascending, kept under key.
    bool hasOrder(int key) const { return orders_.contains(key); }
    const std::vector<std::int64_t>& order(int key,
                                           const std::function<std::vector<std::int64_t>()>& make);

private:
    const void* connection_ = nullptr;
    std::int64_t dataVersion_ = -1;
    std::int64_t changes_ = -1;
    struct KeptSet {
        SearchHits hits;
        std::uint64_t lastUse = 0;
    };
    std::map<std::string, KeptSet> sets_;
    std::uint64_t uses_ = 0;
    std::map<int, std::vector<std::int64_t>> orders_;
};

} // namespace corvanta
