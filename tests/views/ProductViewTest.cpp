/*
 * Drives the product page against a real database in a temporary directory and checks what it
 * stores, lists and reports. A test fills the store or scripts the entry dialog, builds the page,
 * then compares the saved products, the text of the rows and the recorded message boxes. The page
 * and the fixture's store() are separate objects on one database, so a product read back through
 * store() was really saved. Settings and products that a page should show from the start are
 * written before it is built.
 */
#include "PageTestFixture.h"

#include "kit/Palette.h"
#include "views/ProductView.h"

#include <optional>

namespace corvanta::testing {
namespace {

// Compared whole with an entry of shown(), so it has that helper's "kind|title|text" form.
const std::string notANumber = "error|Error|Price must be a number (e.g., 50.00)";

class ProductViewTest : public PageTest {
protected:
    std::vector<Product> products() { return store().get_all_products(); }

    // The responder has to be in scope while add_product() runs, because it answers the dialog.
    // Its three texts go into the first three entries in order; the unit entry stays as the dialog
    // opened it, which is why rows added this way list C62.
    void addThroughDialog(ProductView& page, const std::string& price) {
        EntryDialog::ScopedResponder answer(typing({"Widget", "Blue", price}));
        page.add_product();
    }
};

struct PriceCase {
    const char* name;
    std::string typed;
    std::optional<double> stored; // nothing: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PriceCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from PageTest.
class ProductPriceTest : public ProductViewTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ProductPriceTest, StoresATypedNumberAndRefusesAnythingElse) {
    auto page = build<ProductView>();
    addThroughDialog(*page, GetParam().typed);

    const std::vector<Product> stored = products();
    // A refused price must leave no trace but the error: nothing in the store and no row on the
    // page.
    if (!GetParam().stored) {
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(shown(), std::vector<std::string>{notANumber});
        EXPECT_EQ(page->scroll_frame()->rowCount(), 0);
        return;
    }
    // ASSERT ends the test here when the count is wrong, so stored[0] below never reads an empty
    // vector.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Widget");
    EXPECT_EQ(stored[0].description, "Blue");
    EXPECT_DOUBLE_EQ(stored[0].price, *GetParam().stored);
    EXPECT_EQ(shown(), std::vector<std::string>{"info|Success|Product added!"});
}

// Exponents, a minus sign, outer blanks and underscores between digits are accepted, so "
// 2_500.50 " is stored as 2500.5. A comma is not skipped: "1,500" is refused rather than read as
// 1500.
INSTANTIATE_TEST_SUITE_P(
    Prices, ProductPriceTest,
    ::testing::Values(PriceCase{"Empty", "", std::nullopt},
                      PriceCase{"ThousandsComma", "1,500", std::nullopt},
                      PriceCase{"Word", "abc", std::nullopt},
                      PriceCase{"CurrencySign", "$50", std::nullopt},
                      PriceCase{"Exponent", "1e3", 1000.0}, PriceCase{"Negative", "-5", -5.0},
                      PriceCase{"BlanksAndUnderscores", "  2_500.50 ", 2500.5}),
    [](const auto& info) { return info.param.name; });

struct MoneyCase {
    const char* name;
    double price;
    std::optional<std::string> currency; // nothing: the setting is missing
    std::string listed;
};

void PrintTo(const MoneyCase& c, std::ostream* os) {
    *os << c.name;
}

class ProductMoneyTest : public ProductViewTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(ProductMoneyTest, ListsThePriceAsMoneyTextWithTheCurrencySetting) {
    // With no currency nothing is saved, so the page meets a setting that does not exist.
    if (GetParam().currency)
        store().save_setting("currency", *GetParam().currency);
    store().add_product("Widget", "", GetParam().price);
    auto page = build<ProductView>();
    // Rows read as name, price, unit. The description has no cell, and the buttons are left out
    // because rowText() gathers only labels.
    EXPECT_EQ(listed(*page->scroll_frame()),
              std::vector<std::string>{"Widget|" + GetParam().listed + "|C62"});
}

// Expected texts have grouped thousands and two decimals, so 1234567.891 becomes 1,234,567.89, and
// the symbol comes before the minus sign.
INSTANTIATE_TEST_SUITE_P(
    Money, ProductMoneyTest,
    ::testing::Values(MoneyCase{"MissingSetting", 50, std::nullopt, "KES50.00"},
                      MoneyCase{"EmptySetting", 50, "", "KES50.00"},
                      MoneyCase{"ThousandsAndTwoDecimals", 1500, std::nullopt, "KES1,500.00"},
                      MoneyCase{"MinusAfterTheSymbol", -5, std::nullopt, "KES-5.00"},
                      MoneyCase{"OwnSymbol", 1234567.891, "KES", "KES1,234,567.89"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProductViewTest, AChangedCurrencyShowsOnTheNextBuild) {
    store().add_product("Consulting", "Hourly Rate", 50);
    // The temporary page lives until the end of this statement, long enough for listed() to copy
    // its texts out.
    EXPECT_EQ(listed(*build<ProductView>()->scroll_frame()),
              std::vector<std::string>{"Consulting|KES50.00|C62"});
    store().save_setting("currency", "€");
    EXPECT_EQ(listed(*build<ProductView>()->scroll_frame()),
              std::vector<std::string>{"Consulting|€50.00|C62"});
}

TEST_F(ProductViewTest, AnAddedProductIsListedAfterTheOthers) {
    store().add_product("Consulting", "Hourly Rate", 50);
    auto page = build<ProductView>();
    // The page already exists, so the second row can appear only if the page updates its list
    // after saving; "1e3" shows as KES1,000.00.
    addThroughDialog(*page, "1e3");
    EXPECT_EQ(listed(*page->scroll_frame()),
              (std::vector<std::string>{"Consulting|KES50.00|C62", "Widget|KES1,000.00|C62"}));
}

TEST_F(ProductViewTest, CancellingOrClosingTheDialogAddsNothingAndShowsNothing) {
    auto page = build<ProductView>();
    {
        // Each responder has its own block, so the first is gone before the second is installed.
        // This one types a price first, to show that cancelling discards input.
        EntryDialog::ScopedResponder answer([](EntryDialog& d) {
            d.entries()[2]->set("50");
            d.cancelButton()->click();
        });
        page->add_product();
    }
    {
        EntryDialog::ScopedResponder answer([](EntryDialog& d) { d.close(); });
        page->add_product();
    }
    EXPECT_TRUE(products().empty());
    EXPECT_TRUE(shown().empty());
}

TEST_F(ProductViewTest, AddButtonOpensTheDialogWithTheThreeFieldsAndTheUnit) {
    // Declared before the responder, which keeps a reference to it and fills it while the click
    // below is handled.
    OpenedDialog opened;
    EntryDialog::ScopedResponder answer(noting(opened));
    auto page = build<ProductView>();
    // Searching direct children only keeps buttons nested deeper, such as those in the rows, from
    // being found instead.
    auto* add = page->findChild<Button*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(add->text(), "+ Add Product");
    add->click();
    EXPECT_EQ(opened.title, "Add Product");
    EXPECT_EQ(opened.fields,
              (std::vector<QString>{"Product Name", "Description", "Price",
                                    "Unit (C62 piece, HUR hour, KGM kilogram, ...)"}));
}

struct NonFinitePrice {
    const char* name;
    const char* typed;
};

class ProductNonFinitePriceTest : public ProductViewTest,
                                  public ::testing::WithParamInterface<NonFinitePrice> {};

// These read as numbers, but the store keeps only finite amounts.
TEST_P(ProductNonFinitePriceTest, IsRefusedWithTheStoresMessage) {
    auto page = build<ProductView>();
    addThroughDialog(*page, GetParam().typed);
    EXPECT_TRUE(products().empty());
    // This is not the notANumber message: the text gets through number parsing and is turned down
    // on saving.
    EXPECT_EQ(shown(), std::vector<std::string>{"error|Error|Amounts must be finite numbers"});
    EXPECT_EQ(page->scroll_frame()->rowCount(), 0);
}

// "1e999" has finite digits but exceeds the largest double, about 1.8e308, so it counts as
// infinite.
INSTANTIATE_TEST_SUITE_P(Prices, ProductNonFinitePriceTest,
                         ::testing::Values(NonFinitePrice{"Inf", "inf"},
                                           NonFinitePrice{"MinusInfinity", "-Infinity"},
                                           NonFinitePrice{"Nan", "nan"},
                                           NonFinitePrice{"ExponentTooLarge", "1e999"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ProductViewTest, HeaderAndRowCellsHaveTheirWidths) {
    store().add_product("Consulting", "Hourly Rate", 50);
    auto page = build<ProductView>();
    // The columns take their widths where the page has room for them.
    page->resize(900, 600);
    // Widths are settled only once the layout has run, which takes showing the page and handling
    // the pending events.
    page->show();
    QCoreApplication::processEvents();
    auto* title = page->findChild<Label*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(title->text(), "📦 Product Database");

    std::vector<std::pair<QString, int>> header;
    for (Frame* frame : page->findChildren<Frame*>(Qt::FindDirectChildrenOnly)) {
        // The header frame is recognised by its fill colour among the page's direct child frames.
        if (frame->fillColor() != get_current_colors()["header_bg"])
            continue;
        for (Label* label : frame->findChildren<Label*>())
            header.emplace_back(label->text(), label->width());
    }
    EXPECT_EQ(header, (std::vector<std::pair<QString, int>>{
                          {"Product Name", 300}, {"Price", 150}, {"Unit", 80}, {"Actions", 180}}));
    std::vector<int> cellWidths;
    for (Label* cell : page->scroll_frame()->row(0)->findChildren<Label*>())
        cellWidths.push_back(cell->width());
    // These match the first three header widths, which keeps the columns aligned. The Actions
    // column holds buttons, not a label, so it adds no fourth number here.
    EXPECT_EQ(cellWidths, (std::vector<int>{300, 150, 80}));
    EXPECT_EQ(deleteButton(*page->scroll_frame(), 0)->width(), 80);
}

} // namespace
} // namespace corvanta::testing
