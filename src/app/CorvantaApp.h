#pragma once

#include "app/PageRegistry.h"
#include "kit/PageHost.h"

#include <QWidget>

#include <memory>
#include <string>

class QGridLayout;

namespace corvanta {

class DatabaseManager;
class Frame;
class Sidebar;

// The main window: the navigation column on the left and, on the right, the content area
// holding exactly one page, which is built afresh on every visit. Ctrl+Q closes it as its
// close button does; F5 builds the page on show again; Ctrl+F puts the keyboard in the
// page's search box (a child named "search_entry"), where the page has one.
class CorvantaApp : public QWidget, public PageHost {
    Q_OBJECT
public:
    // When the first page is built: in the constructor, or once the window's event loop
    // runs, so that the window maps without waiting for it (start-up shows the window right
    // after constructing it, and the page is there by its first paint). A page that fails
    // to build then ends only its own showing, as a sidebar click does.
    enum class FirstPage { Now, OnceShown };
    // Opens the window's store object and shows the Dashboard page; a failure on the way
    // reaches the caller. A file that needs a one-time build (an earlier build's) gets it
    // once the window shows, behind a progress dialog, and the page after it.
    explicit CorvantaApp(const PageRegistry& pages = PageRegistry::pages(),
                         FirstPage first = FirstPage::Now);
    // The same on a store object opened already, which the window keeps.
    CorvantaApp(const PageRegistry& pages, FirstPage first, std::unique_ptr<DatabaseManager> store);
    ~CorvantaApp() override;

    void create_sidebar();
    void create_main_area();
    // Throws what the page's construction threw; the content area is empty then.
    void show_page(const std::string& page_name) override;
    void refresh_current_page() override;
    QWidget* create_placeholder_page(const std::string& page_name);
    void _cleanup_charts();
    void on_closing();

    std::unique_ptr<DatabaseManager> db;
    QWidget* current_page_frame = nullptr;
    std::string current_page_name = "Dashboard";
    Sidebar* sidebar = nullptr;
    Frame* main_area = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showFirstPage(bool buildFirst);
    // The builds an earlier build's file needs, behind a progress dialog.
    void runOneTimeBuilds();
    void stayInFrontBriefly();
    void focusFirstControl();
    void createShortcuts();
    // The page's search box, or nullptr.
    QWidget* searchBox() const;
    void focusSearchBox();

    const PageRegistry& pages_;
    QGridLayout* grid_ = nullptr;
    QGridLayout* mainAreaGrid_ = nullptr;
};

} // namespace corvanta
