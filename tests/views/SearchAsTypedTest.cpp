/*
 * Runs one set of search-box tests over the customer, product and invoice pages. Each entry of
 * cases fills the store, builds its page and wraps it in a SearchedPage, which hides the page's
 * type behind a QWidget and a wait function. A test types, waits and then reads the count label or
 * the first row; the wait has to come in between because the answer does not arrive within the
 * call that sets the text. Renaming the page's table makes later reads fail, which serves both to
 * provoke an error and to detect a read that should not happen.
 */
#include "PageTestFixture.h"

#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/RowList.h"
#include "views/CustomerView.h"
#include "views/InvoiceView.h"
#include "views/ProductView.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace corvanta::testing {
namespace {

// One page with a search box, as the tests below see it.
struct SearchedPage {
    // Owns the page. waitForSearch holds a plain pointer to the same object, so it may be called
    // only while this struct lives.
    std::unique_ptr<QWidget> page;
    std::function<bool()> waitForSearch;
    const char* countLabel;
    const char* listName; // empty: the page's one list

    void type(const QString& text) const { box()->setText(text); }
    Entry* box() const { return page->findChild<Entry*>("search_entry"); }
    QString count() const { return page->findChild<Label*>(countLabel)->text(); }
    RowList* list() const {
        return *listName ? page->findChild<RowList*>(listName) : page->findChild<RowList*>();
    }
};

template <class Page>
SearchedPage searched(std::unique_ptr<Page> page, const char* countLabel, const char* listName) {
    // Taken before the move below empties the unique_ptr. The lambda needs the concrete type,
    // because QWidget has no waitForSearch.
    Page* shown = page.get();
    return {std::move(page), [shown] { return shown->waitForSearch(); }, countLabel, listName};
}

// Declared ahead because SearchCase names it in open, while the class itself needs SearchCase as
// its parameter type.
class SearchAsTypedTest;

struct SearchCase {
    const char* name;
    // Fills the store and builds the page.
    std::function<SearchedPage(SearchAsTypedTest&)> open;
    const char* table; // what the store reads the page's records from
    const char* typed;
    const char* count;
    const char* firstRow; // a piece of the first row's texts
};

class SearchAsTypedTest : public PageTest, public ::testing::WithParamInterface<SearchCase> {
public:
    // Public, as is page(), because the lambdas in cases call them from outside the class.
    DatabaseManager& db() { return store(); }
    template <class Page> std::unique_ptr<Page> page() { return build<Page>(); }

protected:
    SearchedPage open() { return GetParam().open(*this); }
};

void addCustomers(DatabaseManager& db) {
    db.add_customer("Ada Lovelace", "0700", "ada@x.test", "London", std::nullopt);
    db.add_customer("Grace Hopper", "0711", "grace@x.test", "Arlington", std::nullopt);
    db.add_customer("Alan Turing", "0722", "alan@x.test", "Wilmslow", std::nullopt);
}

const SearchCase cases[] = {
    {"Customers",
     [](SearchAsTypedTest& t) {
         addCustomers(t.db());
         return searched(t.page<CustomerView>(), "count", "");
     },
     "customers", "hopper", "1 customers", "Grace Hopper|0711|grace@x.test"},
    {"Products",
     [](SearchAsTypedTest& t) {
         // Oak stands only in the descriptions of Desk and Chair, so finding two products shows
         // that the search reads a text the rows do not display.
         t.db().add_product("Desk", "Oak, 120 cm", 120);
         t.db().add_product("Chair", "Oak", 45);
         t.db().add_product("Lamp", "Brass", 30);
         return searched(t.page<ProductView>(), "count", "");
     },
     "products", "oak", "2 products", "Desk|KES120.00|C62"},
    {"Invoices",
     [](SearchAsTypedTest& t) {
         addCustomers(t.db());
         // 1 + i % 3 deals the 60 documents to customers 1, 2 and 3 in turn. Grace is the second,
         // with i = 1, 4, ... 58, which makes 20 documents.
         for (int i = 0; i < 60; ++i)
             t.db().create_document(1 + i % 3, {{"Item", 1, 10.0 + i, 10.0 + i}}, 0, 0);
         return searched(t.page<InvoiceView>(), "found_count", "found_documents");
     },
     "invoices", "grace", "20 documents", "Grace Hopper"},
};

TEST_P(SearchAsTypedTest, TheAnswerShowsTheRowsFoundAndTheirCount) {
    const SearchedPage page = open();
    page.type(GetParam().typed);
    ASSERT_TRUE(page.waitForSearch());
    EXPECT_EQ(page.count().toStdString(), GetParam().count);
    ASSERT_NE(page.list(), nullptr);
    // Looks for a piece of the row, since the invoice case gives only the customer's name.
    EXPECT_NE(rowText(page.list()->row(0)).find(GetParam().firstRow), std::string::npos)
        << rowText(page.list()->row(0));
}

// Each key asks at once while the one before may still run: only the last key's answer
// shows, whichever order they end in.
TEST_P(SearchAsTypedTest, KeysTypedQuicklyShowTheLastKeysAnswer) {
    const SearchedPage page = open();
    page.type("zzz");
    page.box()->clear();
    // Sends one key per character, so "hopper" changes the text six times, after "zzz" and the
    // clearing.
    QTest::keyClicks(page.box(), GetParam().typed);
    ASSERT_TRUE(page.waitForSearch());
    QCoreApplication::processEvents(); // anything older still on its way
    EXPECT_EQ(page.count().toStdString(), GetParam().count);
}

TEST_P(SearchAsTypedTest, AStoreFailureIsReportedAndTheListKept) {
    const SearchedPage page = open();
    const QString before = page.count();
    // Renamed after the page was built, so the page's first load works and only the search fails.
    store().cursor().execute(std::string("ALTER TABLE ") + GetParam().table + " RENAME TO gone");
    ::testing::internal::CaptureStderr();
    page.type(GetParam().typed);
    ASSERT_TRUE(page.waitForSearch());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Search failed: no such table: ") + GetParam().table + "\n");
    EXPECT_EQ(page.count(), before);
}

// With the store's table gone, any read fails aloud: a key that reads nothing prints nothing.
TEST_P(SearchAsTypedTest, AKeyThatLeavesTheSearchAsItWasReadsNothing) {
    const SearchedPage page = open();
    const QString typed = GetParam().typed;
    page.type(typed);
    ASSERT_TRUE(page.waitForSearch());
    const QString before = page.count();
    store().cursor().execute(std::string("ALTER TABLE ") + GetParam().table + " RENAME TO gone");
    ::testing::internal::CaptureStderr();
    // The added spaces change the box's text but not what is searched for.
    page.type(typed + " ");
    ASSERT_TRUE(page.waitForSearch());
    page.type("  " + typed + " ");
    ASSERT_TRUE(page.waitForSearch());
    QCoreApplication::processEvents();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(page.count(), before);
    EXPECT_NE(rowText(page.list()->row(0)).find(GetParam().firstRow), std::string::npos);
}

// A search that failed is asked again by the next key, even one that leaves it as it was.
TEST_P(SearchAsTypedTest, AfterAFailedSearchTheSameSearchIsAskedAgain) {
    const SearchedPage page = open();
    store().cursor().execute(std::string("ALTER TABLE ") + GetParam().table + " RENAME TO gone");
    const std::string failure = std::string("Search failed: no such table: ") + GetParam().table;
    ::testing::internal::CaptureStderr();
    page.type(GetParam().typed);
    ASSERT_TRUE(page.waitForSearch());
    // After a search that worked this space would cause no read, so the second failure line shows
    // that a failed search does not count as answered.
    page.type(QString(GetParam().typed) + " ");
    ASSERT_TRUE(page.waitForSearch());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure + "\n" + failure + "\n");
    store().cursor().execute(std::string("ALTER TABLE gone RENAME TO ") + GetParam().table);
    // Two spaces, so that the text differs from what the box already holds.
    page.type(QString(GetParam().typed) + "  ");
    ASSERT_TRUE(page.waitForSearch());
    EXPECT_EQ(page.count().toStdString(), GetParam().count);
}

// The case's name ends the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Pages, SearchAsTypedTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta::testing
