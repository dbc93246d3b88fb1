/*
 * Checks the text that joins a count to its noun, one table row per case. An empty plural stands
 * for the singular with an s added, and digits are grouped in thousands by commas.
 */
#include "common/CountText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

struct CountCase {
    const char* name;
    std::int64_t count;
    const char* singular;
    const char* plural;
    const char* text;
};

class CountTextTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountTextTest, ReadsAsEnglish) {
    const CountCase& c = GetParam();
    EXPECT_EQ(countText(c.count, c.singular, c.plural), c.text);
}

// Just the count 1 takes the singular: 0 and -1 both read as plurals. GoogleTest builds the test
// names from the name column, so it must stay unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountTextTest,
    ::testing::Values(CountCase{"One", 1, "invoice", "", "1 invoice"},
                      CountCase{"None", 0, "invoice", "", "0 invoices"},
                      CountCase{"Two", 2, "invoice", "", "2 invoices"},
                      CountCase{"Thousands", 1234, "document", "", "1,234 documents"},
                      CountCase{"Millions", 1000000, "item", "", "1,000,000 items"},
                      CountCase{"OwnPlural", 3, "entry", "entries", "3 entries"},
                      CountCase{"OwnPluralOne", 1, "entry", "entries", "1 entry"},
                      CountCase{"MinusOne", -1, "invoice", "", "-1 invoices"},
                      CountCase{"NegativeThousands", -1234, "item", "", "-1,234 items"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta
