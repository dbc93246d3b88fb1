/*
 * Checks when the search cache makes a set anew and when it reuses one. The tests call follow with
 * a connection and two change marks, then ask for sets by key and count how often the maker runs.
 */
#include "database/SearchCache.h"

#include <gtest/gtest.h>

#include <string>

namespace corvanta::testing {
namespace {

SearchHits one(std::int64_t id) {
    SearchHits hits;
    hits.insert(id);
    return hits;
}

class KeptSearches : public ::testing::Test {
protected:
    // How often the cache had to make the set of key.
    int made(const std::string& key) {
        int n = 0;
        cache.set(key, [&] {
            ++n;
            return one(1);
        });
        return n;
    }

    SearchCache cache;
    const int connection = 0;
    // Both hold 0, so only their addresses tell the connections apart.
    const int otherConnection = 0;
};

TEST_F(KeptSearches, ForgetEverythingWhenTheDataOrTheConnectionChanges) {
    EXPECT_TRUE(cache.follow(&connection, 1, 0));
    EXPECT_EQ(made("a"), 1);
    EXPECT_FALSE(cache.follow(&connection, 1, 0));
    EXPECT_EQ(made("a"), 0);
    // Kept orders must be dropped together with the sets, so one is stored before the change.
    cache.order(0, [] { return std::vector<std::int64_t>{3, 1, 2}; });
    EXPECT_TRUE(cache.hasOrder(0));

    cache.follow(&connection, 1, 5); // this connection's own change
    EXPECT_FALSE(cache.hasOrder(0));
    EXPECT_EQ(made("a"), 1);
    cache.follow(&connection, 2, 5); // another connection's commit
    EXPECT_EQ(made("a"), 1);
    EXPECT_TRUE(cache.follow(&otherConnection, 2, 5));
    EXPECT_EQ(made("a"), 1);
}

TEST_F(KeptSearches, KeepTheSetsUsedLately) {
    cache.follow(&connection, 1, 0);
    made("dates");
    for (int key = 0; key < 20; ++key) {
        made("text" + std::to_string(key));
        // Asking for this set in every round keeps it recent, so the twenty others push out text0
        // instead.
        EXPECT_EQ(made("dates"), 0) << key;
    }
    EXPECT_EQ(made("text19"), 0);
    EXPECT_EQ(made("text0"), 1);
}

} // namespace
} // namespace corvanta::testing
