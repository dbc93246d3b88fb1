/*
 * Checks the SearchHits id set against plain vectors. setOf fills a set through insert, and slice
 * works out the expected page with simple list operations, so page and pageOf are compared with an
 * independently computed answer for the same offset, limit and direction. A separate test covers
 * counting, membership, intersection and removal on one small set.
 */
#include "database/SearchHits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace corvanta::testing {
namespace {

// Ids on both sides of word edges, with a gap of empty words in between.
const std::vector<std::int64_t> members = {0, 1, 62, 63, 64, 65, 127, 128, 700, 4095, 4096, 9000};

SearchHits setOf(const std::vector<std::int64_t>& ids) {
    SearchHits hits;
    for (const std::int64_t id : ids)
        hits.insert(id);
    return hits;
}

// The list comes in by value, so reversing it leaves the caller's vector alone. With 12 ids,
// offset 10 and limit 5, from is 10 and to is min(12, 15) = 12, which gives the last two; offset
// 40 clamps both to 12 and gives an empty page.
std::vector<std::int64_t> slice(std::vector<std::int64_t> all, std::int64_t offset,
                                std::int64_t limit, bool descending) {
    if (descending)
        std::reverse(all.begin(), all.end());
    const auto n = static_cast<std::int64_t>(all.size());
    const auto from = std::min(offset, n);
    const auto to = std::min(n, offset + limit);
    return {all.begin() + from, all.begin() + std::max(from, to)};
}

using PageCase = std::tuple<std::int64_t, std::int64_t, bool>; // offset, limit, descending

class HitsPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(HitsPage, EqualsTheSortedIdsSliced) {
    const auto [offset, limit, descending] = GetParam();
    const SearchHits hits = setOf(members);
    EXPECT_EQ(hits.page(offset, limit, descending), slice(members, offset, limit, descending));
}

// An order unlike the ids' own, with ids outside the set in it.
TEST_P(HitsPage, OfAnOrderEqualsTheOrderFilteredAndSliced) {
    const auto [offset, limit, descending] = GetParam();
    std::vector<std::int64_t> order;
    // 7919 and 9002 share no factor, so the products modulo 9002 visit each id from 0 to 9001
    // once, beginning 0, 7919, 6836.
    for (std::int64_t id = 0; id <= 9001; ++id)
        order.push_back((id * 7919) % 9002);
    std::vector<std::int64_t> inOrder;
    for (const std::int64_t id : order)
        if (std::find(members.begin(), members.end(), id) != members.end())
            inOrder.push_back(id);
    const SearchHits hits = setOf(members);
    EXPECT_EQ(hits.pageOf(order, offset, limit, descending),
              slice(inOrder, offset, limit, descending));
}

// With 12 members, 9 plus 3 ends exactly at the last id, 10 plus 5 runs past it, 12 starts just
// behind it and 40 well beyond.
INSTANTIATE_TEST_SUITE_P(Pages, HitsPage,
                         ::testing::Values(PageCase{0, 3, false}, PageCase{0, 3, true},
                                           PageCase{2, 4, false}, PageCase{2, 4, true},
                                           PageCase{9, 3, false}, PageCase{9, 3, true},
                                           PageCase{10, 5, false}, PageCase{10, 5, true},
                                           PageCase{0, 100, false}, PageCase{0, 100, true},
                                           PageCase{12, 3, false}, PageCase{40, 3, true},
                                           PageCase{5, 0, false}),
                         [](const auto& info) {
                             return "from" + std::to_string(std::get<0>(info.param)) + "_take" +
                                    std::to_string(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "_down" : "_up");
                         });

TEST(SearchHits, CountsEachIdOnceAndCombines) {
    SearchHits hits = setOf({5, 64, 64, 300, 5});
    EXPECT_EQ(hits.count(), 3);
    EXPECT_TRUE(hits.contains(64));
    EXPECT_FALSE(hits.contains(65));
    EXPECT_FALSE(hits.contains(-1));
    EXPECT_FALSE(hits.contains(1'000'000));

    SearchHits both = hits;
    both.keepOnly(setOf({64, 300, 301}));
    EXPECT_EQ(both.ids(), (std::vector<std::int64_t>{64, 300}));
    EXPECT_EQ(both.count(), 2);
    // A shorter set leaves nothing beyond its end.
    both.keepOnly(setOf({64}));
    EXPECT_EQ(both.ids(), (std::vector<std::int64_t>{64}));

    // hits still holds 5, 64 and 300 here, so this also shows that narrowing the copy left it
    // alone. 9999 is not in the set and must not lower the count.
    hits.remove(setOf({5, 9999}));
    EXPECT_EQ(hits.ids(), (std::vector<std::int64_t>{64, 300}));
    EXPECT_EQ(hits.count(), 2);
    EXPECT_TRUE(SearchHits().empty());
}

} // namespace
} // namespace corvanta::testing
