#include "PageTestFixture.h"

#include "kit/Entry.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/RowList.h"
#include "views/InvoiceView.h"

#include <QTest>

namespace corvanta::testing {
namespace {

class InvoiceSearchTest : public PageTest {
protected:
    void SetUp() override {
        store().add_customer("Ada Lovelace", "0700", "", "", std::nullopt);
        store().add_customer("Grace Hopper", "0711", "", "", std::nullopt);
        for (int i = 0; i < 60; ++i)
            store().create_document(1 + i % 2, {{"Item", 1, 10.0 + i, 10.0 + i}}, 0, 0);
    }

    static void type(InvoiceView& page, const char* name, const QString& text) {
        page.findChild<Entry*>(name)->setText(text);
        ASSERT_TRUE(page.waitForSearch()); // the answer comes from the search's own thread
    }

    static RowList* found(const InvoiceView& page) {
        return page.findChild<RowList*>("found_documents");
    }

    static QString count(const InvoiceView& page) {
        return page.findChild<Label*>("found_count")->text();
    }
};

TEST_F(InvoiceSearchTest, TypingListsEveryDocumentFoundWithItsCount) {
    auto page = build<InvoiceView>();
    EXPECT_EQ(found(*page), nullptr); // the 50 newest, as before
    type(*page, "search_entry", "grace");
    ASSERT_NE(found(*page), nullptr);
    EXPECT_EQ(count(*page), "30 documents");
    EXPECT_EQ(found(*page)->rowCount(), 30);
    type(*page, "search_entry", "69.00");
    EXPECT_EQ(count(*page), "1 document");
    EXPECT_NE(rowText(found(*page)->row(0)).find("69.00"), std::string::npos);
    type(*page, "search_entry", "");
    EXPECT_EQ(found(*page), nullptr);
}

// The answer brings the first rows; those after them are read as the list scrolls to them.
TEST_F(InvoiceSearchTest, RowsPastTheAnswersFirstPageAreReadAsTheyScrollIntoView) {
    for (int i = 0; i < 150; ++i)
        store().create_document(1 + i % 2, {{"Item", 1, 100.0 + i, 100.0 + i}}, 0, 0);
    auto page = build<InvoiceView>();
    type(*page, "search_entry", "grace");
    EXPECT_EQ(count(*page), "105 documents");
    found(*page)->scrollToRow(104);
    ASSERT_NE(found(*page)->row(104), nullptr);
    EXPECT_NE(rowText(found(*page)->row(104)).find("Grace Hopper"), std::string::npos);
}

TEST_F(InvoiceSearchTest, ADateRangeAfterTheDocumentsFindsNone) {
    auto page = build<InvoiceView>();
    type(*page, "date_from", "2999-01-01");
    EXPECT_EQ(count(*page), "0 documents");
    type(*page, "date_from", "2999-01"); // not a whole date yet: no bound
    EXPECT_EQ(found(*page), nullptr);
}

// A space, or a date not yet whole, leaves the search as it was: nothing is read, neither on
// the search's thread nor, with no condition at all, here. With the table gone, a read would
// fail aloud.
TEST_F(InvoiceSearchTest, KeysThatLeaveTheSearchAsItWasReadNothing) {
    auto page = build<InvoiceView>();
    const auto tableGone = [&](bool gone) {
        store().cursor().execute(gone ? "ALTER TABLE invoices RENAME TO gone"
                                      : "ALTER TABLE gone RENAME TO invoices");
    };
    tableGone(true);
    ::testing::internal::CaptureStderr();
    type(*page, "search_entry", " ");
    type(*page, "date_from", "2024-0");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    tableGone(false);
    type(*page, "search_entry", "grace");
    EXPECT_EQ(count(*page), "30 documents");
    tableGone(true);
    ::testing::internal::CaptureStderr();
    type(*page, "search_entry", "grace ");
    type(*page, "date_from", "2024-03-1");
    type(*page, "date_to", " ");
    QCoreApplication::processEvents();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(count(*page), "30 documents");
    // A change reads again, here with no condition left; after that read failed, so does a
    // space.
    ::testing::internal::CaptureStderr();
    type(*page, "search_entry", "");
    type(*page, "search_entry", " ");
    const QString failures = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(failures.count("Search failed: no such table: invoices\n"), 2)
        << failures.toStdString();
}

// Only a key may find the search as it was and read nothing: a refill, as after a save, a
// payment or a deletion, reads what changed.
TEST_F(InvoiceSearchTest, ARefillReadsAgainThoughTheSearchIsAsItWas) {
    auto page = build<InvoiceView>();
    type(*page, "search_entry", "grace");
    EXPECT_EQ(count(*page), "30 documents");
    store().create_document(2, {{"Item", 1, 5, 5}}, 0, 0);
    page->load_saved_invoices();
    EXPECT_EQ(count(*page), "31 documents");
    type(*page, "search_entry", "");
    store().create_document(2, {{"Item", 1, 6, 6}}, 0, 0);
    page->load_saved_invoices();
    const auto* newest =
        page->list_body()->findChild<Frame*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_NE(rowText(newest).find("Grace Hopper|Unpaid|KES6.00"), std::string::npos)
        << rowText(newest);
}

// The type and status filters narrow the list alone or with the text; both back on "All
// ..." show the newest again.
TEST_F(InvoiceSearchTest, TypeAndStatusFiltersNarrowTheListAloneOrWithTheText) {
    store().create_document(1, {{"Item", 1, 5, 5}}, 0, 0, "Receipt", "Paid");
    store().create_document(2, {{"Item", 1, 6, 6}}, 0, 0, "Receipt", "Paid");
    store().create_document(2, {{"Item", 1, 7, 7}}, 0, 0, "Receipt", "Unpaid");
    store().create_document(2, {{"Item", 1, 8, 8}}, 0, 0, "Quotation", "Paid");
    auto page = build<InvoiceView>();
    const auto pick = [&](const char* name, const QString& value) {
        page->findChild<OptionMenu*>(name)->pick(value);
        ASSERT_TRUE(page->waitForSearch());
    };
    // Every type the editor makes, after the choice of none.
    EXPECT_EQ(page->findChild<OptionMenu*>("type_filter")->values(),
              QStringList{"All types"} + page->doc_type_menu()->values());
    pick("type_filter", "Receipt");
    EXPECT_EQ(count(*page), "3 documents");
    pick("status_filter", "Paid");
    EXPECT_EQ(count(*page), "2 documents");
    type(*page, "search_entry", "grace");
    EXPECT_EQ(count(*page), "1 document");
    EXPECT_NE(rowText(found(*page)->row(0)).find("6.00"), std::string::npos);
    pick("type_filter", "All types");
    EXPECT_EQ(count(*page), "2 documents"); // the Paid receipt and quotation of Grace
    type(*page, "search_entry", "");
    pick("status_filter", "All statuses");
    EXPECT_EQ(found(*page), nullptr);
}

TEST_F(InvoiceSearchTest, SortingReachesTheOldestAndMarksTheTitle) {
    auto page = build<InvoiceView>();
    page->sortDocumentsBy(DocumentSort::Amount);
    ASSERT_NE(found(*page), nullptr);
    EXPECT_EQ(found(*page)->rowCount(), 60); // every document, not the newest 50
    EXPECT_NE(rowText(found(*page)->row(0)).find("10.00"), std::string::npos);
    page->sortDocumentsBy(DocumentSort::Amount);
    EXPECT_NE(rowText(found(*page)->row(0)).find("69.00"), std::string::npos);
    std::vector<QString> titles;
    for (Label* label : page->findChildren<Label*>())
        titles.push_back(label->text());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Amount ▼"), titles.end());
}

TEST_F(InvoiceSearchTest, ExportsDocumentsAndItemsThroughTheSaveDialog) {
    auto page = build<InvoiceView>();
    services.fileAnswers = {dir / "docs.csv", dir / "items.csv"};
    page->findChild<Button*>("export_documents")->click();
    page->findChild<Button*>("export_items")->click();
    EXPECT_TRUE(std::filesystem::exists(dir / "docs.csv"));
    EXPECT_TRUE(std::filesystem::exists(dir / "items.csv"));
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].kind, "info");
}

} // namespace
} // namespace corvanta::testing
