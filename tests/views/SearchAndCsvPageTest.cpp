/*
 * Drives the customer and product pages through their search box, header titles and CSV buttons on
 * a store each test fills itself. Rows are read back as one string with the texts joined by "|",
 * so one comparison covers order and columns. File choices and yes/no answers are put into
 * services before the click that asks for them, and the message boxes shown are read from there
 * afterwards.
 */
#include "PageTestFixture.h"

#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/RowList.h"
#include "views/CustomerView.h"
#include "views/ProductView.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QTest>

#include <fstream>

namespace corvanta::testing {
namespace {

class SearchAndCsvPageTest : public PageTest {
protected:
    // Returns void because ASSERT_TRUE requires it; a failed wait leaves this helper only, and the
    // calling test goes on.
    static void type(RecordListPage& page, const QString& text) {
        page.findChild<Entry*>("search_entry")->setText(text);
        ASSERT_TRUE(page.waitForSearch()); // the answer comes from the search's own thread
    }

    static QString countText(const RecordListPage& page) {
        return page.findChild<Label*>("count")->text();
    }

    // Clicks the header title that reads `title` (with or without its sort mark).
    static void clickTitle(RecordListPage& page, const QString& title) {
        // The space after the title lets "Product Name ▲" match while a longer word with the same
        // start does not.
        for (Label* label : page.findChildren<Label*>())
            if (label->text() == title || label->text().startsWith(title + " ")) {
                QTest::mouseClick(label, Qt::LeftButton);
                // Stops at the first match, so one call is one click and FAIL is reached only when
                // no label fits.
                return;
            }
        FAIL() << "no title " << title.toStdString();
    }
};

TEST_F(SearchAndCsvPageTest, TypingFiltersTheListAndShowsTheCount) {
    store().add_customer("Ada Lovelace", "0700", "ada@x.test", "London", std::nullopt);
    store().add_customer("Grace Hopper", "0711", "grace@x.test", "Arlington", std::nullopt);
    store().add_customer("Alan Turing", "0722", "alan@x.test", "Wilmslow", std::nullopt);
    auto page = build<CustomerView>();
    EXPECT_EQ(countText(*page), "3 customers");
    // Ada's row holds both an a and an x but no field holds "a x" in one piece, so zero rows shows
    // that the text is not split up.
    type(*page, "a x");
    EXPECT_EQ(countText(*page), "0 customers");
    type(*page, "ALAN");
    EXPECT_EQ(listed(*page->scroll_frame()),
              std::vector<std::string>{"Alan Turing|0722|alan@x.test"});
    type(*page, "");
    EXPECT_EQ(page->scroll_frame()->rowCount(), 3);
}

TEST_F(SearchAndCsvPageTest, ClickingATitleSortsAndAgainReverses) {
    // Added as b, C, a: neither that order nor byte order, which puts C first, gives the expected
    // a, b, C.
    for (const char* name : {"b", "C", "a"})
        store().add_product(name, "", 1);
    auto page = build<ProductView>();
    clickTitle(*page, "Product Name");
    EXPECT_EQ(listed(*page->scroll_frame()),
              (std::vector<std::string>{"a|KES1.00|C62", "b|KES1.00|C62", "C|KES1.00|C62"}));
    std::vector<QString> titles;
    for (Label* label : page->findChildren<Label*>())
        titles.push_back(label->text());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Product Name ▲"), titles.end());
    // The title now reads "Product Name ▲", so this click finds it by its start.
    clickTitle(*page, "Product Name");
    EXPECT_EQ(listed(*page->scroll_frame()),
              (std::vector<std::string>{"C|KES1.00|C62", "b|KES1.00|C62", "a|KES1.00|C62"}));
}

TEST_F(SearchAndCsvPageTest, ExportWritesTaxPinsOnlyWhenTicked) {
    store().add_customer("Ada", "0700", "", "", std::string("PIN-1"));
    auto page = build<CustomerView>();
    const auto file = dir / "out.csv";
    services.fileAnswers = {file};
    page->findChild<Button*>("export_csv")->click();
    std::ifstream plain(file, std::ios::binary);
    const std::string without((std::istreambuf_iterator<char>(plain)), {});
    EXPECT_EQ(without.find("PIN-1"), std::string::npos);

    page->findChild<QCheckBox*>("include_tax_pins")->setChecked(true);
    services.fileAnswers = {file};
    page->findChild<Button*>("export_csv")->click();
    // A new stream, since the second export writes to the same path.
    std::ifstream withPins(file, std::ios::binary);
    const std::string with((std::istreambuf_iterator<char>(withPins)), {});
    EXPECT_NE(with.find("PIN-1"), std::string::npos);
    EXPECT_EQ(services.messages.back().kind, "info");
}

TEST_F(SearchAndCsvPageTest, ABadImportListsItsRowsAndWritesNothing) {
    const auto file = dir / "in.csv";
    std::ofstream(file) << "name,price\nNut,1\n,2\nBolt,abc\n";
    auto page = build<ProductView>();
    services.fileAnswers = {file};
    page->findChild<Button*>("import_csv")->click();
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "error|Import|Nothing was imported: 2 rows cannot be imported.\n"
                           "\nLine 3: the name is missing"
                           "\nLine 4: the price \"abc\" is not a number (e.g., 50.00)"});
    EXPECT_TRUE(store().get_all_products().empty());
}

TEST_F(SearchAndCsvPageTest, AConfirmedImportAddsEveryRowAndRefills) {
    const auto file = dir / "in.csv";
    // Semicolons separate the fields here. Notes fits no customer field, so the question has to
    // name it as left out.
    std::ofstream(file) << "Name;Phone;Notes\nAda;0700;x\nGrace;0711;y\n";
    auto page = build<CustomerView>();
    services.fileAnswers = {file};
    services.yesNoAnswers = {true};
    page->findChild<Button*>("import_csv")->click();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].text, "Import 2 customers?\n\nColumns left out: \"Notes\"\n"
                                         "\nFirst rows:\nLine 2: Ada · 0700\nLine 3: Grace · 0711");
    EXPECT_EQ(services.messages[1].text, "Imported 2 customers.");
    // Read from the page built before the import, so the page must have refilled itself.
    EXPECT_EQ(countText(*page), "2 customers");
}

} // namespace
} // namespace corvanta::testing
