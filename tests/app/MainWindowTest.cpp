#include "AppTestSupport.h"

#include "app/CorvantaApp.h"
#include "app/Sidebar.h"
#include "database/DatabaseManager.h"
#include "kit/Button.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Page.h"
#include "kit/Placement.h"
#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace corvanta {
namespace {

using testing::CaptureStdout;

// A page holding unsaved work while `keep` says so.
class HoldingPage : public Page {
public:
    // Keeps a reference, not a copy, so a test can change the answer after the page is built; the
    // flag must outlive the page.
    HoldingPage(QWidget* parent, const bool& keep)
        : Page(parent)
        , keep_(keep) {}
    bool mayLeave() override { return !keep_; }

private:
    const bool& keep_;
};

// A window on pages that count their builds, a "Settings" page that may refuse to be left
// and a "Reports" page that cannot be built.
class MainWindowTest : public ::testing::Test {
protected:
    // "Products" and "Invoices" are left out of the registry on purpose of the placeholder tests,
    // though the sidebar has buttons for both.
    MainWindowTest()
        : pages({
              {"Dashboard", countingPage("Dashboard")},
              {"Customers", countingPage("Customers")},
              {"Settings",
               [this](QWidget* parent) {
                   return new HoldingPage(parent, keepPage);
               }},
              {"Reports",
               [](QWidget*) -> QWidget* {
                   throw std::runtime_error("no database");
               }},
          }) {
        CaptureStdout quiet;
        window = std::make_unique<CorvantaApp>(pages);
    }

    // The factory captures the fixture and counts each build under the page's name; the object
    // name lets a test tell which page is on show.
    PageRegistry::Factory countingPage(const std::string& name) {
        return [this, name](QWidget* parent) {
            ++builds[name];
            auto* page = new Frame(parent);
            page->setObjectName(QString::fromStdString(name));
            return page;
        };
    }

    // Compares the whole label, so the text must include the emoji, as in "👥 Customers".
    Button* navigationButton(const QString& text) {
        for (auto* b : window->sidebar->findChildren<Button*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // The pages the content area holds now.
    QList<QWidget*> pagesShown() {
        // Direct children only, so the labels and buttons inside a page are not counted as pages.
        return window->main_area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }

    // The factories and the holding page refer to `builds` and `keepPage`. Members are destroyed
    // in reverse order, so with `window` last the pages go while both still exist.
    std::map<std::string, int> builds;
    bool keepPage = false;
    PageRegistry pages;
    std::unique_ptr<CorvantaApp> window;
};

TEST_F(MainWindowTest, OpensWithTitleSizesAndTheDashboard) {
    EXPECT_EQ(window->windowTitle(), "Corvanta Offline v2.0.0");
    EXPECT_EQ(window->size(), QSize(1200, 700));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 600));
    EXPECT_EQ(window->current_page_name, "Dashboard");
    EXPECT_EQ(builds["Dashboard"], 1);
    ASSERT_NE(window->current_page_frame, nullptr);
    EXPECT_EQ(window->current_page_frame->objectName(), "Dashboard");
    EXPECT_NE(window->db, nullptr);
}

TEST_F(MainWindowTest, StaysInFrontForAMomentOnly) {
    window->show();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // 150 ms is long enough for the window's own timer to have dropped the flag.
    testing::runEventsFor(150);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so it has to be shown again after the flag is
    // dropped.
    EXPECT_TRUE(window->isVisible());
}

// Coming back to the front leaves the window active, with the keyboard on the first control
// of the page on show, so that a keyboard user can start at once.
TEST(MainWindowFocus, AfterTheMomentInFrontTheWindowIsActiveWithThePagesFirstControl) {
    const PageRegistry pages({{"Dashboard", [](QWidget* parent) -> QWidget* {
                                   auto* page = new Frame(parent);
                                   auto* first = new QPushButton("first", page);
                                   first->setObjectName("first");
                                   auto* second = new QPushButton("second", page);
                                   QVBoxLayout* column = vstack(page);
                                   column->addWidget(first);
                                   column->addWidget(second);
                                   return page;
                               }}});
    CaptureStdout quiet;
    CorvantaApp window(pages);
    window.show();
    // Waits out the moment in front, since changing the flags hides and shows the window again and
    // so disturbs the focus.
    testing::runEventsFor(150);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "first");
}

// Ctrl+F puts the keyboard in the page's search box wherever it was, and the box's tooltip
// names the key; a page without one leaves the focus where it is.
TEST(MainWindowFind, CtrlFFocusesThePagesSearchBoxWhereThereIsOne) {
    const PageRegistry pages({{"Dashboard",
                               [](QWidget* parent) -> QWidget* {
                                   auto* page = new Frame(parent);
                                   auto* first = new QPushButton("first", page);
                                   auto* search = new QLineEdit(page);
                                   // The test's own lookup below uses this name too. No tooltip is
                                   // set here, so the one checked later must come from the window.
                                   search->setObjectName("search_entry");
                                   search->setText("last search");
                                   QVBoxLayout* column = vstack(page);
                                   column->addWidget(first);
                                   column->addWidget(search);
                                   return page;
                               }},
                              {"Customers", [](QWidget* parent) -> QWidget* {
                                   auto* page = new Frame(parent);
                                   vstack(page)->addWidget(new QPushButton("only", page));
                                   return page;
                               }}});
    CaptureStdout quiet;
    CorvantaApp window(pages);
    window.show();
    testing::runEventsFor(150);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* search = window.findChild<QLineEdit*>("search_entry");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->toolTip().contains("Ctrl+F"));
    // The focus must start elsewhere, or the key press would prove nothing.
    ASSERT_NE(QApplication::focusWidget(), search);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), search);
    // The old text is selected as well, so typing replaces the last search.
    EXPECT_EQ(search->selectedText(), "last search");

    window.show_page("Customers");
    // This page has a button but no search box, so whatever held the focus after the switch must
    // still hold it after the key.
    QWidget* before = QApplication::focusWidget();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// A page chosen by its key, or built again with F5, takes the keyboard to its first control,
// so that Space does not press the sidebar button that last had the focus.
TEST(MainWindowFocus, APageChosenByKeyTakesTheKeyboard) {
    // The lambda keeps the bare pointer, which is fine for the string literals passed here; a
    // temporary string's characters would be gone by the time the page is built.
    const auto withButton = [](const char* name) {
        return [name](QWidget* parent) -> QWidget* {
            auto* page = new Frame(parent);
            auto* first = new QPushButton(name, page);
            first->setObjectName(name);
            vstack(page)->addWidget(first);
            return page;
        };
    };
    const PageRegistry pages(
        {{"Dashboard", withButton("dashboard")}, {"Customers", withButton("customers")}});
    CaptureStdout quiet;
    CorvantaApp window(pages);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Puts the focus on the sidebar first, so that finding it on the page afterwards shows that
    // the key moved it.
    window.sidebar->button("Dashboard")->setFocus(Qt::TabFocusReason);
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "customers");
    // The same again for F5: the rebuilt page has a new button, and the focus must go to that one
    // instead of staying in the sidebar.
    window.sidebar->button("Customers")->setFocus(Qt::TabFocusReason);
    QTest::keySequence(&window, QKeySequence(Qt::Key_F5));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "customers");
}

TEST_F(MainWindowTest, SidebarHoldsTheLogoAndSixButtonsInOrder) {
    EXPECT_EQ(window->sidebar->width(), 200);
    EXPECT_EQ(window->sidebar->logo->text(), "Corvanta");
    QFont logoFont = window->sidebar->logo->font();
    EXPECT_EQ(logoFont.family(), "Arial");
    EXPECT_EQ(logoFont.pointSize(), 20);
    EXPECT_TRUE(logoFont.bold());
    QStringList texts;
    for (auto* b : window->sidebar->findChildren<Button*>())
        texts << b->text();
    // findChildren() lists the buttons in the order of the sidebar's children, so this checks
    // their order as well as their texts.
    EXPECT_EQ(texts, (QStringList{"📊 Dashboard", "👥 Customers", "📦 Products", "📄 Invoices",
                                  "📈 Reports", "⚙️ Settings"}));
}

TEST_F(MainWindowTest, ExtraWidthGoesToTheContentAreaAndBothFillTheHeight) {
    window->show();
    for (QSize size : {QSize(1200, 700), QSize(1600, 900)}) {
        window->resize(size);
        // Lets the resize and the layout take effect before the geometry is read.
        QApplication::processEvents();
        EXPECT_EQ(window->sidebar->geometry(), QRect(0, 0, 200, size.height()));
        // At 1600 x 900 the area starts at 200 + 20 = 220 and is 1600 - 240 = 1360 wide, which
        // leaves 20 at the right edge; its height is 900 - 40 = 860, with 20 above and below.
        EXPECT_EQ(window->main_area->geometry(),
                  QRect(220, 20, size.width() - 240, size.height() - 40));
        // The page lies another 20 inside on each side, so at 1600 x 900 it is 1320 x 820.
        EXPECT_EQ(window->current_page_frame->geometry(),
                  window->main_area->rect().adjusted(20, 20, -20, -20));
    }
}

TEST_F(MainWindowTest, ChoosingAPageAgainBuildsItAfresh) {
    navigationButton("👥 Customers")->click();
    // A QPointer turns null when its widget is destroyed, which the last check relies on.
    QPointer<QWidget> first = window->current_page_frame;
    navigationButton("👥 Customers")->click();
    EXPECT_EQ(builds["Customers"], 2);
    EXPECT_NE(window->current_page_frame, first.data());
    // The old page must have left the content area already, even if its deletion is still waiting.
    EXPECT_EQ(pagesShown(), QList<QWidget*>{window->current_page_frame});
    // No event loop is running here to carry out a deleteLater(), so the waiting deletions are
    // sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(MainWindowTest, RefreshRebuildsThePageOnShow) {
    window->refresh_current_page();
    EXPECT_EQ(builds["Dashboard"], 2);
    EXPECT_EQ(window->current_page_name, "Dashboard");
}

TEST_F(MainWindowTest, UnknownNameShowsThePlaceholder) {
    struct Case {
        const char* name;
        const char* text;
    };
    // "Products" has a sidebar button but no factory, and "Audit" has neither; both get the text
    // made from the name, such as "Audit Module".
    const Case cases[] = {{"Products", "Products Module\n\nComing soon!"},
                          {"Audit", "Audit Module\n\nComing soon!"},
                          {"", " Module\n\nComing soon!"}};
    for (const Case& c : cases) {
        window->show_page(c.name);
        EXPECT_EQ(window->current_page_name, c.name);
        auto* label = window->current_page_frame->findChild<Label*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->font().pointSize(), 24);
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    }
}

TEST_F(MainWindowTest, APageThatFailsLeavesTheAreaEmptyAndTheNextSwitchWorks) {
    navigationButton("📈 Reports")->click(); // must not end the program
    EXPECT_EQ(window->current_page_name, "Reports");
    EXPECT_EQ(window->current_page_frame, nullptr);
    EXPECT_TRUE(pagesShown().isEmpty());

    // Called directly, show_page() lets the factory's exception out, whereas the click above let
    // nothing through; the catching belongs to the button's path.
    EXPECT_THROW(window->show_page("Reports"), std::runtime_error);

    navigationButton("📊 Dashboard")->click();
    EXPECT_EQ(window->current_page_name, "Dashboard");
    ASSERT_NE(window->current_page_frame, nullptr);
    // One page, so the failed build has left nothing behind in the area.
    EXPECT_EQ(pagesShown().size(), 1);
}

// The window shown and active, so that its shortcuts take keys.
class MainWindowKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        window->show();
        window->activateWindow();
        // The window system grants activation some time after it is asked for, and a shortcut of
        // an inactive window does not fire.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void press(QKeySequence keys) { QTest::keySequence(window.get(), keys); }
};

TEST_F(MainWindowKeysTest, CtrlDigitsChooseTheSixPagesInSidebarOrder) {
    const char* names[] = {"Dashboard", "Customers", "Products", "Invoices", "Reports", "Settings"};
    // Runs backwards so that the first key already leaves the opening page: i = 5 gives Ctrl+6 and
    // "Settings", i = 0 gives Ctrl+1 and "Dashboard".
    for (int i = 5; i >= 0; --i) {
        CaptureStdout quiet;
        press(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        EXPECT_EQ(window->current_page_name, names[i]);
    }
    // Built once when the window opened and once more by the last key, Ctrl+1.
    EXPECT_EQ(builds["Dashboard"], 2);
    EXPECT_EQ(builds["Customers"], 1);
}

TEST_F(MainWindowKeysTest, PagesWithoutAClassShowThePlaceholderAndAFailingOneEndsOnlyItsKey) {
    press(QKeySequence(Qt::CTRL | Qt::Key_4));
    ASSERT_NE(window->current_page_frame, nullptr);
    EXPECT_EQ(window->current_page_frame->findChild<Label*>()->text(),
              "Invoices Module\n\nComing soon!");
    press(QKeySequence(Qt::CTRL | Qt::Key_5)); // "Reports" throws while being built
    // The name changes although the build failed, so the F5 below tries "Reports" again and not
    // the page before it.
    EXPECT_EQ(window->current_page_name, "Reports");
    EXPECT_TRUE(pagesShown().isEmpty());
    press(QKeySequence(Qt::Key_F5)); // fails again, and the window carries on
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(window->current_page_frame->objectName(), "Customers");
}

TEST_F(MainWindowKeysTest, F5BuildsThePageOnShowAgain) {
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    QPointer<QWidget> first = window->current_page_frame;
    press(QKeySequence(Qt::Key_F5));
    EXPECT_EQ(builds["Customers"], 2);
    EXPECT_EQ(window->current_page_name, "Customers");
    EXPECT_NE(window->current_page_frame, first.data());
}

TEST_F(MainWindowKeysTest, CtrlQClosesTheStoreAndTheWindowAsTheCloseButtonDoes) {
    // A closed window deletes itself, so the fixture must give up ownership first or it would be
    // deleted twice. From here `window` is null, which is why press() is not used.
    QPointer<CorvantaApp> closing = window.release();
    QTest::keySequence(closing, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The window object still exists at this point, with its store already closed, so conn()
    // throws; the deletion follows once the posted event is sent.
    EXPECT_THROW(closing->db->conn(), std::exception);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(MainWindowKeysTest, TabReachesEverySidebarButtonAndSpacePressesIt) {
    QList<QWidget*> reached;
    window->sidebar->findChildren<Button*>().first()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6; ++i) {
        // Recorded before Tab is pressed, so the starting button is the first of the six and the
        // last Tab's target is left out.
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QList<QWidget*> buttons;
    for (auto* b : window->sidebar->findChildren<Button*>())
        buttons << b;
    EXPECT_EQ(reached, buttons);

    Button* customers = navigationButton("👥 Customers");
    customers->setFocus(Qt::TabFocusReason);
    QTest::keyClick(customers, Qt::Key_Space);
    EXPECT_EQ(window->current_page_name, "Customers");
    EXPECT_EQ(builds["Customers"], 1);
}

TEST_F(MainWindowKeysTest, APageHoldingUnsavedWorkIsKeptWhenItRefusesToBeLeft) {
    press(QKeySequence(Qt::CTRL | Qt::Key_6));
    QPointer<QWidget> holding = window->current_page_frame;
    // Set only now that the page is open; F5, a shortcut and a sidebar click must then each be
    // refused.
    keepPage = true;
    press(QKeySequence(Qt::Key_F5));
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    navigationButton("📊 Dashboard")->click();
    EXPECT_EQ(window->current_page_frame, holding.data());
    EXPECT_EQ(window->current_page_name, "Settings");
    // The refusal comes before the build: the factory of the page asked for has not run at all.
    EXPECT_EQ(builds["Customers"], 0);
    // With the work released the same key succeeds, so it was the page's answer that stopped it
    // before.
    keepPage = false;
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(window->current_page_name, "Customers");
}

TEST_F(MainWindowKeysTest, ClosingWithUnsavedWorkRefusedKeepsTheWindowAndItsStore) {
    press(QKeySequence(Qt::CTRL | Qt::Key_6));
    keepPage = true;
    press(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Flushes waiting deletions, so a window that was wrongly due to be deleted would be gone
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NO_THROW(window->db->conn());
    keepPage = false;
}

TEST_F(MainWindowKeysTest, SidebarMarksTheCurrentPageWhetherClickedOrByKey) {
    // Gathers every button with both the hover fill and a bold font. A list, not a single name, so
    // that a mark left on the previous page or no mark at all fails the comparison.
    const auto marked = [this] {
        std::vector<std::string> names;
        for (const auto& [text, page] : Sidebar::buttons()) {
            Button* b = window->sidebar->button(page);
            if (b->fillColor() == theme_colors().buttonHover.name() && b->font().bold())
                names.push_back(page);
        }
        return names;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"Dashboard"});
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(marked(), std::vector<std::string>{"Customers"});
    // A newly made button supplies the default fill, so the unmarked one is checked without naming
    // a colour.
    EXPECT_EQ(window->sidebar->button("Dashboard")->fillColor(), Button(nullptr).fillColor());
    navigationButton("📦 Products")->click();
    EXPECT_EQ(marked(), std::vector<std::string>{"Products"});
    // Rebuilding the page must not lose or move the mark.
    press(QKeySequence(Qt::Key_F5));
    EXPECT_EQ(marked(), std::vector<std::string>{"Products"});
}

} // namespace
} // namespace corvanta
