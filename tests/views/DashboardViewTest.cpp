/*
 * Checks what the dashboard shows for a given store: three cards with figures, a list of recent
 * documents and three shortcuts. Tests put customers and documents into the store first and then
 * build the page, since the page reads its figures while it is built; a later change shows after a
 * rebuild or a refresh. The helpers read the texts and colours back from the widgets, so the
 * comparisons are made on what a user would see. The later tests measure geometry and pixels, for
 * which the host must be shown and its events processed.
 */
#include "views/DashboardView.h"

#include "FiguresPageFixture.h"
#include "RegisteredPage.h"

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextTint.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {
namespace {

using testing::CaptureStdout;
using testing::TempDir;

// The fixture's fixed day, 5 March 2024 as the dates in the list show, so that "today" does not
// depend on when the tests run.
constexpr LocalDateTime today = testing::figuresToday;
// One day earlier, which keeps a document out of the card for today's sales while it still counts
// in the others.
constexpr LocalDateTime yesterday = {2024, 3, 4, 9, 0, 0};

// What one row of the recent list shows, cell by cell, and the status cell's colour.
struct ShownRow {
    std::vector<std::string> cells;
    QString statusColor;
};

// Adds shorthands for storing documents and for reading the page back. They read through the
// current page, so build() must come first, and again after a test has deleted the page.
class DashboardViewTest : public testing::FiguresPageTest<DashboardView> {
protected:
    std::string addDocument(std::int64_t customer, double total,
                            const std::string& type = "Invoice",
                            const std::string& status = "Unpaid", LocalDateTime date = today) {
        return addDatedDocument(customer, total, type, status, date);
    }

    // The order is today's sales, pending invoices, total revenue; the expected lists in the tests
    // follow it.
    std::vector<std::string> cardTexts() const {
        return {page->todaySalesValue()->text().toStdString(),
                page->pendingInvoicesValue()->text().toStdString(),
                page->totalRevenueValue()->text().toStdString()};
    }

    std::vector<ShownRow> shownRows() const {
        std::vector<ShownRow> rows;
        // Rows are the frames directly in the list's body. The note for an empty list is a label,
        // so it does not count as a row.
        for (auto* row :
             page->recentList()->body()->findChildren<Frame*>(Qt::FindDirectChildrenOnly)) {
            ShownRow shown;
            const auto cells = row->findChildren<Label*>(Qt::FindDirectChildrenOnly);
            for (Label* cell : cells)
                shown.cells.push_back(cell->text().toStdString());
            // Status is the fourth of the five columns. A row with another number of cells keeps
            // an empty colour, so the index cannot run past the end.
            if (cells.size() == 5)
                shown.statusColor = cells[3]->textColor();
            rows.push_back(shown);
        }
        return rows;
    }

    // The note the list shows when it is empty, or nullptr.
    Label* note() const {
        // The cells of a row are labels too, but they sit one level deeper, so a search of the
        // direct children does not take them for the note.
        return page->recentList()->body()->findChild<Label*>({}, Qt::FindDirectChildrenOnly);
    }

    // Gives the first button with exactly this text, or nullptr when there is none.
    Button* button(const QString& text) const {
        for (auto* b : page->findChildren<Button*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

TEST_F(DashboardViewTest, EmptyStoreShowsZerosAndTheNote) {
    build();
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES0.00", "0", "KES0.00"}));
    EXPECT_TRUE(shownRows().empty());
    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(note()->text(), "No invoices yet.");
    EXPECT_EQ(note()->textColor(), LIGHT_COLORS["text_muted"]);
}

TEST_F(DashboardViewTest, BuildingPrintsOnlyItsOwnConnectionLine) {
    CaptureStdout out;
    // Made directly instead of with build(), so that the capture holds the output of this one
    // constructor.
    DashboardView view(&host);
    EXPECT_EQ(out.lines(), std::vector<std::string>{"✅ Database connected: " + DB_PATH().string()});
}

TEST_F(DashboardViewTest, AmountsUseTheCurrencySettingWithTheDefaultForMissingOrEmpty) {
    struct Case {
        std::optional<std::string> setting;
        std::string amount;
    };
    // The missing setting has to come first: the store is kept from case to case, and once a
    // currency has been saved the setting is no longer missing.
    const Case cases[] = {{std::nullopt, "KES950.00"}, {"", "KES950.00"}, {"KES", "KES950.00"}};
    addDocument(addCustomer("Ada"), 950);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(missing)"));
        if (c.setting)
            store->save_setting("currency", *c.setting);
        build();
        EXPECT_EQ(cardTexts(), (std::vector<std::string>{c.amount, "1", c.amount}));
        ASSERT_EQ(shownRows().size(), 1u);
        EXPECT_EQ(shownRows()[0].cells.at(4), c.amount);
        // The next round builds a new page, which reads the currency setting afresh.
        delete page;
    }
}

TEST_F(DashboardViewTest, RecentListShowsTheFiveNewestOfEveryTypeNewestFirst) {
    const std::int64_t ada = addCustomer("Ada");
    const std::int64_t bob = addCustomer("Bob");
    const char* types[] = {"Invoice", "Receipt", "Quotation", "Delivery Note"};
    std::vector<std::string> numbers;
    // The customers alternate and the types go round in fours. For i = 6 that gives Ada, 106 and a
    // quotation, the row expected second in the list.
    for (int i = 0; i < 7; ++i)
        numbers.push_back(addDocument(i % 2 ? bob : ada, 100 + i, types[i % 4]));
    // Newest means the last stored, whatever its date says.
    numbers.push_back(addDocument(ada, 9, "Receipt", "Paid", yesterday));
    build();

    const auto rows = shownRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].cells,
              (std::vector<std::string>{numbers[7], "2024-03-04", "Ada", "Paid", "KES9.00"}));
    EXPECT_EQ(rows[1].cells,
              (std::vector<std::string>{numbers[6], "2024-03-05", "Ada", "Unpaid", "KES106.00"}));
    // The remaining rows go on backwards through the stored numbers: row 2 is numbers[5] and row 4
    // is numbers[3]. The first three documents fall off the list.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(rows[i].cells.at(0), numbers[7 - i]);
    EXPECT_EQ(note(), nullptr);
}

TEST_F(DashboardViewTest, StatusTextTakesTheStatusColour) {
    struct Case {
        const char* status;
        const char* color;
    };
    // The last case shows that the status is compared with its exact case: "paid" does not get the
    // green of "Paid" but the same orange as "Partial".
    const Case cases[] = {{"Paid", "accent_green"},
                          {"Unpaid", "accent_red"},
                          {"Partial", "accent_orange"},
                          {"paid", "accent_orange"}};
    const std::int64_t ada = addCustomer("Ada");
    for (const Case& c : cases)
        addDocument(ada, 10, "Invoice", c.status);
    build();
    const auto rows = shownRows();
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The rows run against the order of storing, so row 0 belongs to cases[3], the lowercase
        // "paid".
        const Case& c = cases[3 - i]; // newest first
        SCOPED_TRACE(c.status);
        EXPECT_EQ(rows[i].cells.at(3), c.status);
        // The status colour's hue, tinted to read on the row.
        EXPECT_EQ(rows[i].statusColor,
                  text_tint(LIGHT_COLORS[c.color], LIGHT_COLORS["bg_tertiary"]));
    }
}

TEST_F(DashboardViewTest, DocumentOfADeletedCustomerCountsInTheCardsButIsNotListed) {
    const std::int64_t gone = addCustomer("Gone");
    addDocument(addCustomer("Ada"), 100);
    addDocument(gone, 50.25);
    // Deleting the customer leaves the document in the store: the cards still add 100 and 50.25 to
    // 150.25 and count two pending, while the list drops the row that has no customer.
    store->delete_customer(gone);
    build();
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES150.25", "2", "KES150.25"}));
    const auto rows = shownRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells.at(2), "Ada");
}

// An offer is no sale: it counts in none of the cards.
TEST_F(DashboardViewTest, QuotationMadeTodayCountsInNoCard) {
    const std::int64_t ada = addCustomer("Ada");
    addDocument(ada, 1000, "Invoice", "Paid", yesterday);
    addDocument(ada, 40, "Invoice", "Partial", yesterday);
    build();
    // Both invoices are from yesterday, so today's sales stay at zero. The partly paid one is the
    // single pending invoice, and revenue takes both in full, 1000 + 40.
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES0.00", "1", "KES1,040.00"}));
    delete page;

    // Dated today by default, so counting it as a sale would raise today's card to 250 and the
    // revenue to 1,290.
    addDocument(ada, 250, "Quotation");
    build();
    EXPECT_EQ(cardTexts(), (std::vector<std::string>{"KES0.00", "1", "KES1,040.00"}));
}

TEST_F(DashboardViewTest, EachShortcutShowsItsNavigationMessageAndLeavesThePage) {
    struct Case {
        const char* button;
        const char* text;
    };
    const Case cases[] = {{"New Invoice", "Please click 'Invoices' in the sidebar."},
                          {"New Customer", "Please click 'Customers' in the sidebar."},
                          {"New Product", "Please click 'Products' in the sidebar."}};
    build();
    host.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied for each button, so that the count of one below belongs to this click.
        services.messages.clear();
        Button* b = button(c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width(), 150);
        b->click();
        // Lets queued events run, so that a page change or a deferred deletion set off by the
        // click would have happened before the checks.
        QApplication::processEvents();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].kind, "info");
        EXPECT_EQ(services.messages[0].title, "Navigation");
        EXPECT_EQ(services.messages[0].text, c.text);
        // The page pointer turns null when the page is destroyed, so this must hold before the
        // page is used again.
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->parentWidget(), &host);
    }
}

// A store that fails between the figures and the list, or altogether, after the page was
// filled once: the page reports the failure in one line and shows what it showed before.
TEST_F(DashboardViewTest, FailingStorePrintsOnlyTheLineAndLeavesThePageAsItWas) {
    struct Case {
        const char* name;
        // Breaks the store after the page has been filled once, so that the refresh has earlier
        // contents to keep.
        void (*breakStore)(DatabaseManager& store);
        const char* line;
    };
    const Case cases[] = {
        {"customers dropped",
         [](DatabaseManager& store) { store.cursor().execute("DROP TABLE customers"); },
         "Dashboard Error: no such table: customers"},
        {"file overwritten",
         [](DatabaseManager& store) {
             // Closed first, so that this connection does not hold the file while it is
             // overwritten. Opening for reading and writing keeps the file's length, and the 4096
             // bytes replace its start, where SQLite looks for its header.
             store.close();
             std::fstream file(DB_PATH(), std::ios::in | std::ios::out | std::ios::binary);
             file << std::string(4096, 'x');
         },
         "Dashboard Error: file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a data folder of its own, because the case before has left its store
        // unusable.
        TempDir caseDir;
        {
            CaptureStdout quiet;
            StoreContext::setUp(caseDir / "Corvanta");
            // Opened after the setup above, so that it connects to this case's folder and not to
            // the previous one.
            store = std::make_unique<DatabaseManager>();
        }
        addDocument(addCustomer("Ada"), 75);
        build();
        const auto cardsBefore = cardTexts();
        const auto rowsBefore = shownRows();
        // Stored but not yet shown: a refresh that got as far as the cards would turn 75 into 100,
        // which the comparison with the earlier texts would catch.
        addDocument(addCustomer("Bob"), 25);
        c.breakStore(*store);

        CaptureStdout out;
        page->refresh_data();
        // Exact equality also rules out further lines, such as a second report of the same
        // failure.
        EXPECT_EQ(out.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(cardTexts(), cardsBefore);
        ASSERT_EQ(shownRows().size(), rowsBefore.size());
        EXPECT_EQ(shownRows()[0].cells, rowsBefore[0].cells);

        button("New Product")->click();
        EXPECT_EQ(services.messages.back().title, "Navigation");
        delete page;
        // Closes the connection before the case's folder is removed at the end of the round;
        // Windows does not delete a file that is open in the usual way.
        store.reset();
    }
}

TEST_F(DashboardViewTest, LayoutKeepsItsSizesAtTheSmallestWindow) {
    addDocument(addCustomer("Ada"), 10);
    // The page's share of a 1000 x 600 window: less wide than the list's columns.
    host.resize(720, 520);
    build();
    host.show();
    QApplication::processEvents();

    const QWidget* cards[] = {page->todaySalesValue()->parentWidget(),
                              page->pendingInvoicesValue()->parentWidget(),
                              page->totalRevenueValue()->parentWidget()};
    for (const QWidget* card : cards) {
        EXPECT_EQ(card->height(), 100);
        // One pixel of difference is allowed, since a width that does not divide by three cannot
        // be shared out evenly.
        EXPECT_NEAR(card->width(), cards[0]->width(), 1);
    }
    // In Qt right() is x + width - 1, hence the extra 1. A card at 20 that is 200 wide has its
    // right at 219; with the next one at 230 the gap is 230 - 219 - 1 = 10.
    EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, 10);
    EXPECT_GE(page->recentList()->height(), 150);
    const auto rows = page->recentList()->body()->findChildren<Frame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->height(), 40);
    EXPECT_EQ(rows[0]->fillColor(), LIGHT_COLORS["bg_tertiary"]);

    // Each column title stands over its cells, also when the columns do not fit.
    const auto cells = rows[0]->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 5);
    const QString titles[] = {"Invoice ID", "Date", "Customer", "Status", "Amount"};
    // Titles and cells have different parents, so their own x values cannot be compared; both are
    // mapped to the page first.
    const auto left = [this](const QWidget* w) {
        return w->mapTo(page, QPoint()).x();
    };
    for (int i = 0; i < 5; ++i) {
        Label* title = nullptr;
        for (Label* l : page->findChildren<Label*>())
            if (l->text() == titles[i])
                title = l;
        ASSERT_NE(title, nullptr) << titles[i].toStdString();
        EXPECT_EQ(left(title), left(cells[i])) << titles[i].toStdString();
        EXPECT_EQ(title->width(), cells[i]->width());
    }
}

TEST_F(DashboardViewTest, EveryTitleAndCellStaysReadableAtTheSmallestWindow) {
    // A long name together with a wide amount makes the columns compete for room. The name is the
    // one that may be cut, and its tooltip then has to give it in full.
    addDocument(addCustomer("Bartholomew Oyelaran-Wainwright of Nairobi"), 1234567.5);
    host.resize(720, 520);
    build();
    host.show();
    QApplication::processEvents();

    for (const char* title : {"Invoice ID", "Date", "Customer", "Status", "Amount"}) {
        Label* label = nullptr;
        for (Label* l : page->findChildren<Label*>())
            if (l->text() == title)
                label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isElided()) << title;
        // The right edge of the label, in page coordinates, must leave the page's margin of 20
        // pixels free; on a page 720 wide that is 700 at most.
        EXPECT_LE(label->mapTo(page, QPoint(label->width(), 0)).x(), page->width() - 20) << title;
    }
    const auto rows = page->recentList()->body()->findChildren<Frame*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 1);
    const auto cells = rows[0]->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 5);
    EXPECT_TRUE(cells[2]->isElided());
    EXPECT_EQ(cells[2]->toolTip(), "Bartholomew Oyelaran-Wainwright of Nairobi");
    EXPECT_FALSE(cells[4]->isElided()) << cells[4]->text().toStdString();
    EXPECT_LE(cells[4]->mapTo(page, QPoint(cells[4]->width(), 0)).x(), page->width() - 20);
}

TEST_F(DashboardViewTest, HeaderStripListAndRowsRoundTheirCornersAndTheStripStandsOutInDark) {
    addDocument(addCustomer("Ada"), 10);
    // Set before the page is built, since this test checks the colours that building picks.
    set_appearance_mode("Dark");
    build();
    host.show();
    QApplication::processEvents();
    const QImage shot = page->grab().toImage();
    Label* title = nullptr;
    for (Label* l : page->findChildren<Label*>())
        if (l->text() == "Invoice ID")
            title = l;
    ASSERT_NE(title, nullptr);
    const QWidget* strip = title->parentWidget();
    const QWidget* row = page->recentList()->body()->findChild<Frame*>();
    for (const QWidget* panel : {strip, static_cast<const QWidget*>(page->recentList()), row}) {
        const QPoint corner = panel->mapTo(page, QPoint(0, 0));
        // A rounded corner lets the background show at the panel's outermost pixel, while this
        // point, 8 pixels in from the right at half height, lies on the fill. Equal colours would
        // mean a square corner.
        const QPoint inside = panel->mapTo(page, QPoint(panel->width() - 8, panel->height() / 2));
        EXPECT_NE(shot.pixelColor(corner), shot.pixelColor(inside)) << "square corner";
    }
    // The strip's fill is the list's colour in Dark; a rule keeps them apart.
    EXPECT_EQ(DARK_COLORS["header_bg"], DARK_COLORS["bg_secondary"]);
    // The middle of the strip's lowest pixel row, which is where the rule is drawn; height()
    // itself would already be one pixel below the strip.
    const QPoint edge = strip->mapTo(page, QPoint(strip->width() / 2, strip->height() - 1));
    EXPECT_EQ(shot.pixelColor(edge).name(), DARK_COLORS["border_color"]);
}

TEST_F(DashboardViewTest, CardKeepsItsHeightWhateverItsContent) {
    build();
    // Five lines of text need more room than a card has. Minimum and maximum are both checked at
    // 100, because together they stop a layout from stretching or squeezing the card.
    Frame* card = page->_create_card(page, "Title", "one\ntwo\nthree\nfour\nfive", "#123456");
    card->resize(300, card->height());
    card->show();
    QApplication::processEvents();
    EXPECT_EQ(card->height(), 100);
    EXPECT_EQ(card->minimumHeight(), 100);
    EXPECT_EQ(card->maximumHeight(), 100);
    EXPECT_EQ(card->fillColor(), LIGHT_COLORS["card_bg"]);
    // The value label is found by its object name, which sets it apart from the card's title.
    EXPECT_EQ(card->findChild<Label*>("value")->textColor(), "#123456");
}

TEST_F(DashboardViewTest, PageBuiltInDarkModeTakesTheDarkPalette) {
    set_appearance_mode("Dark");
    build();
    auto* card = static_cast<Frame*>(page->todaySalesValue()->parentWidget());
    EXPECT_EQ(card->fillColor(), DARK_COLORS["card_bg"]);
    EXPECT_EQ(page->recentList()->fillColor(), DARK_COLORS["bg_secondary"]);
    EXPECT_EQ(page->fillColor(), DARK_COLORS["bg_primary"]);
    // The accent is tinted against the dark card for the 20 point bold font, so the text need not
    // have the palette's plain blue.
    EXPECT_EQ(page->todaySalesValue()->textColor(),
              text_tint(DARK_COLORS["accent_blue"], DARK_COLORS["card_bg"], arial_font(20, true)));
}

// Ties the name "Dashboard" to this page type, so that a changed name or another page behind it is
// noticed.
TEST_F(DashboardViewTest, MainWindowBuildsItForTheDashboardName) {
    EXPECT_TRUE(testing::buildsPage<DashboardView>("Dashboard"));
}

} // namespace
} // namespace corvanta
