#include "ListedOrder.h"
#include "StoreFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace corvanta::testing {
namespace {

// More documents than a page near the start or a list of named hits reaches, so that deep
// pages and large results take the kept orders or the orders' indexes: numbers in both cases
// and two prefixes, documents without a type or a date and, when lost, documents without a
// customer and a deleted customer's documents spread through every order.
class LargeStore : public StoreFixture {
protected:
    void SetUp() override {
        for (const char* name : {"Alpha", "beta", "Gamma", "delta", "Epsilon", "Zeta"})
            addCustomer(name);
        query("INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, "
              "status, total_amount) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
              "FROM n WHERE i < 5000) SELECT CASE WHEN i % 5 = 0 THEN 'OTHER-' WHEN i % 7 = 0 "
              "THEN 'bulk-' ELSE 'BULK-' END || printf('%05d', i * 7919 % 5003), "
              "CASE WHEN i % 13 = 0 THEN NULL ELSE CASE i % 3 WHEN 0 THEN 'Invoice' "
              "WHEN 1 THEN 'Receipt' ELSE 'Quotation' END END, "
              "1 + i * 31 % 6, "
              "CASE WHEN i % 17 = 0 THEN NULL ELSE date('2024-01-01', '+' || (i * 13 % 300) "
              "|| ' days') END, CASE i % 4 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Partial' "
              "ELSE 'Unpaid' END, (i * 37 % 90) - 20.5 FROM n");
        store().conn().commit();
    }

    void loseCustomers() {
        query("UPDATE invoices SET customer_id = NULL WHERE id % 97 = 0");
        store().conn().commit();
        store().delete_customer(4);
    }

    // The listed documents, ascending by id.
    std::vector<ListedDocument> listed() {
        auto all = store().get_all_invoices();
        std::reverse(all.begin(), all.end());
        return all;
    }
};

struct Query {
    const char* name;
    std::string text;
    bool inDates;
};

// The whole list; many hits; few hits (named in the statement); many within dates; the
// dates alone.
const Query queries[] = {
    {"everything", "", false},       {"many_hits", "bulk", false}, {"few_hits", "bulk-01", false},
    {"many_in_dates", "bulk", true}, {"dates_only", "", true},
};

bool matches(const ListedDocument& d, const Query& q) {
    if (q.inDates && !(d.date_created >= "2024-01-20" && d.date_created <= "2024-09-30"))
        return false;
    return q.text.empty() || foldedAtoZ(d.invoice_number).find(q.text) != std::string::npos;
}

using PagesCase = std::tuple<DocumentSort, SortDirection, bool>; // customers lost

class LargeList : public LargeStore, public ::testing::WithParamInterface<PagesCase> {};

// Every page, at the start, across the end of the rows near the start, in the middle and
// at both ends of the other half, equals the reference sliced; so does the count.
TEST_P(LargeList, PagesEqualTheReferenceEverywhere) {
    const auto [sort, direction, lost] = GetParam();
    if (lost)
        loseCustomers();
    std::map<std::string, std::int64_t> customerIds;
    for (const auto& c : store().get_all_customers())
        customerIds[c.name] = c.id;
    const auto all = listed();
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        std::vector<ListedDocument> found;
        for (const auto& d : all)
            if (matches(d, q))
                found.push_back(d);
        const auto expected = listedOrder(found, sort, direction, customerIds);
        DocumentSearch search;
        search.text = q.text;
        if (q.inDates) {
            search.dateFrom = "2024-01-20";
            search.dateTo = "2024-09-30";
        }
        search.sort = sort;
        search.direction = direction;
        const auto n = static_cast<std::int64_t>(expected.size());
        ASSERT_EQ(store().countDocuments(search), n);
        for (const std::int64_t offset :
             {std::int64_t{0}, std::int64_t{1985}, n / 2, n - 45, n - 10, n, n + 7}) {
            SCOPED_TRACE(offset);
            const auto from = std::clamp<std::int64_t>(offset, 0, n);
            const std::vector<ListedDocument> slice(expected.begin() + from,
                                                    expected.begin() + std::min(n, from + 40));
            EXPECT_EQ(store().searchDocuments(search, {offset, 40}), slice);
        }
    }
}

std::string pagesCaseName(const ::testing::TestParamInfo<PagesCase>& info) {
    static const char* names[] = {"added",    "number", "type",  "date",
                                  "customer", "amount", "status"};
    return std::string(names[int(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == SortDirection::Ascending ? "_up" : "_down") +
           (std::get<2>(info.param) ? "_lost" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Search, LargeList,
    ::testing::Combine(::testing::Values(DocumentSort::Added, DocumentSort::Number,
                                         DocumentSort::Type, DocumentSort::Date,
                                         DocumentSort::Customer, DocumentSort::Amount,
                                         DocumentSort::Status),
                       ::testing::Values(SortDirection::Ascending, SortDirection::Descending),
                       ::testing::Bool()),
    pagesCaseName);

TEST_F(LargeStore, HitsOfANumberPrefixLeaveOutDocumentsWithoutACustomer) {
    loseCustomers();
    std::int64_t expected = 0;
    for (const auto& d : listed())
        expected += foldedAtoZ(d.invoice_number).starts_with("b") || d.customer_name == "beta";
    EXPECT_EQ(store().countDocuments([] {
        DocumentSearch s;
        s.text = "B";
        return s;
    }()),
              expected);
}

// What was read for one page is not shown after the data changed, by this connection or
// another one.
TEST_F(LargeStore, DeepPagesFollowChanges) {
    loseCustomers();
    DocumentSearch search;
    search.sort = DocumentSort::Date;
    const RowRange deep{3000, 5};
    const auto before = store().searchDocuments(search, deep);
    ASSERT_EQ(before.size(), 5u);
    store().delete_invoice(before.front().id);
    auto after = store().searchDocuments(search, deep);
    EXPECT_EQ(after.front(), before.at(1));

    auto other = open(dbPath());
    other->delete_invoice(after.front().id);
    EXPECT_EQ(store().searchDocuments(search, deep).front(), before.at(2));

    const std::int64_t count = store().countDocuments(search);
    store().delete_customer(1);
    EXPECT_LT(store().countDocuments(search), count);
    for (const auto& d : store().searchDocuments(search, {0, 10000}))
        EXPECT_NE(d.customer_name, "Alpha");

    DocumentSearch many;
    many.text = "bulk";
    const std::int64_t hits = store().countDocuments(many);
    query("UPDATE invoices SET invoice_number = 'LOT-' || substr(invoice_number, 6) "
          "WHERE invoice_number LIKE 'bulk-%'");
    store().conn().commit();
    EXPECT_LT(store().countDocuments(many), hits);
}

} // namespace
} // namespace corvanta::testing
