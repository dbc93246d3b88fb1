/*
 * Tests the store's text search, sorting, filters and paging by comparing its answers with a
 * reference computed in plain C++ from the unfiltered lists. SearchStore seeds customers,
 * documents and products whose names hold quotes, wildcards and accented letters. The
 * parameterized tests run one search text or one sort order each, and check the rows found and,
 * for the texts, the count as well. Further tests change the data through SQL or the store and
 * expect the search to follow, and the last one adds 3000 documents to check large results.
 */
#include "ListedOrder.h"
#include "StoreFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace corvanta::testing {
namespace {

// The rule the lists promise, written out plainly: A-Z fold to a-z, nothing else does.
bool contains(const std::string& haystack, const std::string& needle) {
    // An empty needle is found at position 0, so an empty search text matches every row in the
    // references.
    return foldedAtoZ(haystack).find(foldedAtoZ(needle)) != std::string::npos;
}

bool startsWith(const std::string& text, const std::string& start) {
    return foldedAtoZ(text).starts_with(foldedAtoZ(start));
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "Ž" is two
// bytes but one character, which matters for the two-character limit in
// DocumentsEqualTheReference.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

DocumentSearch byText(const std::string& text) {
    DocumentSearch search;
    search.text = text;
    return search;
}

CustomerSearch customersBy(const std::string& text) {
    CustomerSearch search;
    search.text = text;
    return search;
}

// Several names come in pairs that tell a literal match from a wildcard one: "50% Off Ltd" beside
// "500 Club", and "a_b Traders" beside "axb Traders". "École Nord" and "école sud" differ in a
// letter that must not fold.
const std::vector<std::string> seededNames = {
    "Alice Smith", "ALICE JONES",    "Bob O'Brien",    "50% Off Ltd", "500 Club",  "a_b Traders",
    "axb Traders", "Back\\slash Co", "\"Quoted\" Inc", "École Nord",  "école sud", "Žofie Ñandú",
    "Zed",
};

// Customers with awkward names, each with documents of every type and status on several
// dates and amounts, one customer deleted afterwards.
class SearchStore : public StoreFixture {
protected:
    void SetUp() override {
        int n = 0;
        for (const auto& name : seededNames) {
            store().add_customer(name, "07" + std::to_string(n) + "00",
                                 foldedAtoZ(name) + "@mail.test",
                                 n % 2 ? "Nairobi" : "Mombasa Road 5%", std::nullopt);
            // Read straight after add_customer, while lastrowid still refers to that insert.
            const std::int64_t id = store().cursor().lastrowid();
            // n runs on across customers, so 13 names give 39 documents. Three consecutive values
            // of n give each customer one document of each status, and amounts cycle through -20,
            // -7.5, 5, 17.5, 30, 42.5 and 55.
            for (int k = 0; k < 3; ++k, ++n) {
                static const char* types[] = {"Invoice", "Quotation", "Receipt", "Delivery Note"};
                static const char* statuses[] = {"Paid", "Unpaid", "Partial"};
                addDocument(id, (n % 7) * 12.5 - 20, types[n % 4], statuses[n % 3],
                            {2024, 1 + n % 12, 1 + n % 28, 9, 0, 0});
            }
        }
        gone_ = addCustomer("Gone Customer");
        addDocument(gone_, 10);
        store().delete_customer(gone_);
        store().add_product("Widget 50%", "the_best \"one\"", 9.5);
        store().add_product("widget", "École", 12);
        store().add_product("Gadget", "for a_b", -3);
    }

    std::vector<ListedDocument> allDocuments() { return store().get_all_invoices(); }

    std::int64_t gone_ = 0;
};

// The tests take an index into this list as their parameter. The entries cover wildcards, quotes,
// both cases, accented letters, amounts, padding, the empty text and one text meant to find
// nothing. One- and two-character texts take the prefix rule for documents.
const std::vector<std::string> searchTexts = {
    "alice", "ALICE", "%",    "50%",   "_", "a_b", "\\",        "o'b",      "\"quoted\"",
    "école", "École", "Ž",    "ñandú", "z", "Al",  "inv",       "INV-2024", "qu",
    "0042",  "-20",   "17.5", "-7.50", "5", "2.5", "  smith  ", "",         "nothing at all",
};

// GoogleTest allows only letters, digits and underscores in test names, so other bytes become
// underscores. The unsigned char matters because std::isalnum is undefined for negative values,
// which bytes of accented letters can be when char is signed.
std::string printable(const std::string& text) {
    std::string name;
    for (unsigned char c : text)
        name += std::isalnum(c) ? static_cast<char>(c) : '_';
    return name.empty() ? "empty" : name;
}

class SearchText : public SearchStore, public ::testing::WithParamInterface<std::size_t> {
protected:
    const std::string& text() const { return searchTexts.at(GetParam()); }
};

TEST_P(SearchText, CustomersEqualTheReference) {
    std::vector<Customer> expected;
    // Trims spaces at both ends: in "  smith  " the first letter is at 2 and the last at 6, so
    // substr(2, 5) gives "smith". A text without any other character becomes empty, which also
    // avoids calling substr with npos.
    const std::string t =
        text().find_first_not_of(' ') == std::string::npos
            ? ""
            : text().substr(text().find_first_not_of(' '),
                            text().find_last_not_of(' ') - text().find_first_not_of(' ') + 1);
    for (const auto& c : store().get_all_customers())
        if (contains(c.name, t) || contains(c.phone, t) || contains(c.email, t) ||
            contains(c.address, t))
            expected.push_back(c);
    // std::string compares bytes as unsigned values, so accented names sort after "z". Descending,
    // "Žofie Ñandú" therefore comes first, then "école sud" before "École Nord".
    std::stable_sort(expected.begin(), expected.end(), [](const Customer& a, const Customer& b) {
        return foldedAtoZ(a.name) > foldedAtoZ(b.name);
    });
    // The text goes in with its padding, so the search itself has to trim it to agree with the
    // reference.
    const CustomerSearch search{text(), CustomerSort::Name, SortDirection::Descending};
    EXPECT_EQ(store().searchCustomers(search, {0, 1000}), expected);
    EXPECT_EQ(store().countCustomers(search), std::int64_t(expected.size()));
}

TEST_P(SearchText, ProductsEqualTheReference) {
    std::vector<Product> expected;
    const auto all = store().get_all_products();
    // "  smith  " is the only padded entry in searchTexts; a new padded entry would need its own
    // trimming here and in DocumentsEqualTheReference.
    const std::string t = text() == "  smith  " ? "smith" : text();
    for (const auto& p : all)
        if (contains(p.name, t) || contains(p.description, t))
            expected.push_back(p);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Product& a, const Product& b) { return a.price < b.price; });
    const ProductSearch search{text(), ProductSort::Price, SortDirection::Ascending};
    EXPECT_EQ(store().searchProducts(search, {0, 1000}), expected);
    EXPECT_EQ(store().countProducts(search), std::int64_t(expected.size()));
}

TEST_P(SearchText, DocumentsEqualTheReference) {
    const std::string t = text() == "  smith  " ? "smith" : text();
    std::vector<ListedDocument> expected;
    for (const auto& d : allDocuments()) { // newest first, as the search's default
        char amount[64];
        // Amounts are searched as text with two decimals, so -7.5 becomes "-7.50" and is found by
        // that text.
        std::snprintf(amount, sizeof amount, "%.2f", d.total_amount);
        bool found = t.empty();
        // Texts of one or two characters match only at the start of a field, longer ones anywhere.
        // "qu" thus misses the customer "\"Quoted\" Inc", whose name starts with a quotation mark,
        // while "2.5" is found inside "42.50".
        if (!found && characters(t) <= 2)
            found = startsWith(d.invoice_number, t) || startsWith(d.customer_name, t) ||
                    startsWith(amount, t);
        else if (!found)
            found = contains(d.invoice_number, t) || contains(d.customer_name, t) ||
                    contains(amount, t);
        if (found)
            expected.push_back(d);
    }
    DocumentSearch search;
    search.text = text();
    EXPECT_EQ(store().searchDocuments(search, {0, 1000}), expected);
    EXPECT_EQ(store().countDocuments(search), std::int64_t(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Search, SearchText, ::testing::Range<std::size_t>(0, searchTexts.size()),
                         [](const auto& info) {
                             // The index keeps the names unique: "%", "_" and "\\" would all print
                             // as a single underscore.
                             return std::to_string(info.param) + "_" +
                                    printable(searchTexts.at(info.param));
                         });

TEST_F(SearchStore, NonAsciiLettersMatchOnlyAsTyped) {
    EXPECT_EQ(store().countCustomers(customersBy("École")), 1);
    EXPECT_EQ(store().countCustomers(customersBy("école")), 1);
    EXPECT_EQ(store().countCustomers(customersBy("ÉCOLE")), 1); // É matches; "COLE" folds
    EXPECT_EQ(store().countCustomers(customersBy("žofie")), 0);
}

// As a LIKE pattern, "50%" would also match "500 Club", and "a_b" would also match "axb Traders".
TEST_F(SearchStore, LikeWildcardsInTheTextAreLiteral) {
    EXPECT_EQ(store().searchCustomers(customersBy("50%"), {0, 10}).size(), 1u);
    EXPECT_EQ(store().searchCustomers(customersBy("a_b"), {0, 10}).front().name, "a_b Traders");
    EXPECT_EQ(store().countCustomers(customersBy("\\")), 1);
}

using SortCase = std::tuple<DocumentSort, SortDirection>;

std::string sortCaseName(const ::testing::TestParamInfo<SortCase>& info) {
    // Indexed by the numeric value of DocumentSort, so the order of these names has to follow the
    // order of its enumerators.
    static const char* names[] = {"added",    "number", "type",  "date",
                                  "customer", "amount", "status"};
    return std::string(names[int(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == SortDirection::Ascending ? "_up" : "_down");
}

class DocumentOrder : public SearchStore, public ::testing::WithParamInterface<SortCase> {};

// Walks the whole list in pages of seven and compares the joined pages with the reference. Types
// and statuses repeat across documents, so an order that left ties open could repeat or drop a row
// where two pages meet.
TEST_P(DocumentOrder, EqualsTheReferenceAndPagesJoinUp) {
    const DocumentSort sort = std::get<0>(GetParam());
    const SortDirection direction = std::get<1>(GetParam());
    auto expected = allDocuments();
    std::reverse(expected.begin(), expected.end()); // id order
    std::map<std::string, std::int64_t> customerIds;
    for (const auto& c : store().get_all_customers())
        customerIds[c.name] = c.id;
    expected = listedOrder(expected, sort, direction, customerIds);

    DocumentSearch search;
    search.sort = sort;
    search.direction = direction;
    std::vector<ListedDocument> paged;
    // Nine pages, the last at offset 56, reach past the 40 documents that SetUp adds at most, so
    // pages beyond the end must come back empty.
    for (std::int64_t offset = 0; offset < 60; offset += 7)
        for (auto& d : store().searchDocuments(search, {offset, 7}))
            paged.push_back(d);
    EXPECT_EQ(paged, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Search, DocumentOrder,
    ::testing::Combine(::testing::Values(DocumentSort::Added, DocumentSort::Number,
                                         DocumentSort::Type, DocumentSort::Date,
                                         DocumentSort::Customer, DocumentSort::Amount,
                                         DocumentSort::Status),
                       ::testing::Values(SortDirection::Ascending, SortDirection::Descending)),
    sortCaseName);

// Quotation needs n % 4 == 1 and Paid needs n % 3 == 0, which leaves n = 9, 21 and 33, dated 10,
// 22 and 6 October. The upper bound of 15 October drops the second, so the date filter has an
// effect beyond type and status.
TEST_F(SearchStore, FiltersByTypeStatusAndDates) {
    DocumentSearch search;
    search.documentType = "Quotation";
    search.status = "Paid";
    search.dateFrom = "2024-02-01";
    search.dateTo = "2024-10-15";
    std::vector<ListedDocument> expected;
    for (const auto& d : allDocuments())
        if (d.document_type == "Quotation" && d.status == "Paid" &&
            d.date_created >= "2024-02-01" && d.date_created <= "2024-10-15")
            expected.push_back(d);
    // Guards against an empty reference, with which a search that finds nothing would pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(store().searchDocuments(search, {0, 100}), expected);
    EXPECT_EQ(store().countDocuments(search), std::int64_t(expected.size()));
}

// The search table follows the documents and the customers' names.
TEST_F(SearchStore, FollowsRenamesAndDeletions) {
    const auto alice = store().searchDocuments(byText("alice smith"), {0, 10});
    // Has to stop the test on failure, since alice.front() is used below.
    ASSERT_EQ(alice.size(), 3u);
    // The rename bypasses the store's own methods, so the search can only learn of it from the
    // database itself.
    query("UPDATE customers SET name = 'Alicia Smythe' WHERE name = 'Alice Smith'");
    store().conn().commit();
    EXPECT_EQ(store().countDocuments(byText("alice smith")), 0);
    EXPECT_EQ(store().countDocuments(byText("alicia")), 3);
    store().delete_invoice(alice.front().id);
    EXPECT_EQ(store().countDocuments(byText("alicia")), 2);
    EXPECT_EQ(store().countDocuments(byText(alice.front().invoice_number)), 0);
}

// A file written before the search table existed gets it, filled, when it is opened.
TEST_F(SearchStore, AnEarlierFileIsIndexedOnOpening) {
    const std::int64_t before = store().countDocuments(byText("alice"));
    // Removes the triggers along with the table, so that opening the file has to bring the search
    // back from the documents alone.
    for (const char* sql :
         {"DROP TRIGGER document_search_insert", "DROP TRIGGER document_search_delete",
          "DROP TRIGGER document_search_update", "DROP TRIGGER document_search_rename",
          "DROP TRIGGER document_search_customer_gone", "DROP TABLE document_search"})
        query(sql);
    // The second connection sees the dropped table only once this is committed.
    store().conn().commit();
    auto reopened = open(dbPath());
    EXPECT_EQ(reopened->countDocuments(byText("alice")), before);
    // Without this, two counts of zero would pass as equal.
    EXPECT_GT(before, 0);
}

} // namespace
} // namespace corvanta::testing

namespace corvanta::testing {
namespace {

// More documents found than a statement names: the list walks its index and asks the set.
TEST_F(SearchStore, ManyHitsGiveTheSameRowsAsFew) {
    // Even i are Paid, which makes 1500 of the 3000. Dates repeat every 300 rows and customers
    // every five, so the sorts by date and customer contain many ties.
    query("INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, "
          "status, total_amount) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
          "WHERE i < 3000) SELECT 'BULK-' || i, 'Invoice', 1 + i % 5, "
          "date('2024-01-01', '+' || (i % 300) || ' days'), "
          "CASE i % 2 WHEN 0 THEN 'Paid' ELSE 'Unpaid' END, i % 50 FROM n");
    store().conn().commit();
    for (const auto sort : {DocumentSort::Added, DocumentSort::Date, DocumentSort::Customer}) {
        DocumentSearch search;
        search.text = "bulk";
        search.sort = sort;
        search.status = "Paid";
        std::vector<ListedDocument> expected;
        DocumentSearch everything;
        everything.sort = sort;
        everything.status = "Paid";
        // The reference is the same list without a text, filtered afterwards, so both searches
        // must also break ties in the same way. The limit of 10000 is above the number of rows
        // present.
        for (const auto& d : store().searchDocuments(everything, {0, 10000}))
            if (d.invoice_number.starts_with("BULK-"))
                expected.push_back(d);
        ASSERT_EQ(expected.size(), 1500u);
        EXPECT_EQ(store().countDocuments(search), 1500);
        std::vector<ListedDocument> paged;
        // Offsets 0, 400, 800 and 1200 cover the 1500 hits, the last page holding 300.
        for (std::int64_t offset = 0; offset < 1600; offset += 400)
            for (auto& d : store().searchDocuments(search, {offset, 400}))
                paged.push_back(d);
        EXPECT_EQ(paged, expected);
    }
    EXPECT_EQ(store().countDocuments(byText("bulk")), 3000);
}

} // namespace
} // namespace corvanta::testing
