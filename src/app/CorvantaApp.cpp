#include "app/CorvantaApp.h"

#include "app/ProgressRun.h"
#include "app/Sidebar.h"
#include "app/Startup.h"
#include "common/SystemServices.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Page.h"
#include "kit/Placement.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace corvanta {

namespace {

QString preparingText(std::uint64_t done, std::uint64_t total) {
    const int percent = total > 0 ? static_cast<int>(100 * std::min(done, total) / total) : 0;
    return QStringLiteral("Preparing the stored documents for this version: %1%").arg(percent);
}

} // namespace

// Deferred: a build the file needs runs behind a progress dialog, not here.
CorvantaApp::CorvantaApp(const PageRegistry& pages, FirstPage first)
    : CorvantaApp(pages, first,
                  std::make_unique<DatabaseManager>(StoreContext::get(), std::nullopt,
                                                    DatabaseManager::OneTimeBuilds::Deferred)) {}

CorvantaApp::CorvantaApp(const PageRegistry& pages, FirstPage first,
                         std::unique_ptr<DatabaseManager> store)
    : db(std::move(store))
    , pages_(pages) {
    setWindowTitle("Corvanta Offline v2.0.0");
    resize(1200, 700);
    setMinimumSize(1000, 600);
    stayInFrontBriefly();

    grid_ = grid(this);
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(0, 1);
    create_sidebar();
    create_main_area();
    createShortcuts();
    const bool buildDue = db->oneTimeBuildDue();
    if (buildDue || first == FirstPage::OnceShown) {
        sidebar->markCurrent(current_page_name);
        QTimer::singleShot(0, this, [this, buildDue] { showFirstPage(buildDue); });
    } else {
        show_page(current_page_name);
    }
}

// Posted at show, it runs before the window's first paint, which then holds the page. A
// build runs first, behind its dialog, while the window paints without a page.
void CorvantaApp::showFirstPage(bool buildFirst) {
    if (!isVisible())
        return; // closed before its event loop ran
    if (buildFirst)
        runOneTimeBuilds();
    sidebar->select(current_page_name);
    focusFirstControl();
}

CorvantaApp::~CorvantaApp() = default;

// The flag is set before the window first shows; taking it off again goes to the native
// window directly. QWidget::setWindowFlag would hide and re-show the window, which leaves it
// inactive with no focus widget, so the keyboard would reach nothing.
void CorvantaApp::stayInFrontBriefly() {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    after(100, this, [this] {
        overrideWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
        if (QWindow* native = windowHandle())
            native->setFlags(windowFlags());
        if (isVisible()) {
            activateWindow();
            focusFirstControl();
        }
    });
}

// The first control of the page on show in the Tab order, so that a keyboard user starts
// there; a page without one leaves the focus to the sidebar.
void CorvantaApp::focusFirstControl() {
    if (!current_page_frame)
        return;
    for (QWidget* w = current_page_frame->nextInFocusChain(); w && w != current_page_frame;
         w = w->nextInFocusChain()) {
        if (current_page_frame->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// On a connection of the worker's own, in one commit: a build cut short is run again at the
// next start. A failure is shown; the page then reads what the file holds.
void CorvantaApp::runOneTimeBuilds() {
    try {
        runWithProgressDialog(
            this, "Corvanta Offline",
            [](const ProgressReporter& report) {
                DatabaseManager store(StoreContext::get(), std::nullopt,
                                      DatabaseManager::OneTimeBuilds::Deferred);
                store.runOneTimeBuilds([&](std::int64_t done, std::int64_t total) {
                    report(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
                });
            },
            std::chrono::milliseconds(500), preparingText);
    } catch (const std::exception& e) {
        systemServices().showError("Corvanta Offline",
                                   std::string("The stored documents could not be prepared: ") +
                                       e.what());
    }
}

void CorvantaApp::createShortcuts() {
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    // Guarded as a navigation click is: a page that cannot be built ends only this key.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, [this] {
        sidebar->select(current_page_name);
        focusFirstControl();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &CorvantaApp::focusSearchBox);
}

QWidget* CorvantaApp::searchBox() const {
    return current_page_frame ? current_page_frame->findChild<QWidget*>("search_entry") : nullptr;
}

void CorvantaApp::focusSearchBox() {
    QWidget* box = searchBox();
    if (!box || !box->isVisibleTo(this))
        return;
    box->setFocus(Qt::ShortcutFocusReason);
    // Typing then replaces the last search, as in a browser's find bar.
    if (auto* entry = qobject_cast<QLineEdit*>(box))
        entry->selectAll();
}

void CorvantaApp::create_sidebar() {
    sidebar = new Sidebar(this, [this](const std::string& name) { show_page(name); });
    connect(sidebar, &Sidebar::chosenByKey, this, &CorvantaApp::focusFirstControl);
    grid_->addWidget(sidebar, 0, 0);
}

void CorvantaApp::create_main_area() {
    main_area = new Frame(this);
    place(grid_, main_area, 0, 1, Pad::all(20));
    mainAreaGrid_ = grid(main_area);
    mainAreaGrid_->setRowStretch(0, 1);
    mainAreaGrid_->setColumnStretch(0, 1);
}

void CorvantaApp::show_page(const std::string& page_name) {
    if (auto* page = qobject_cast<Page*>(current_page_frame); page && !page->mayLeave())
        return;
    if (current_page_frame) {
        destroy_children(main_area);
        current_page_frame = nullptr;
    }
    current_page_name = page_name;
    sidebar->markCurrent(page_name);
    const PageRegistry::Factory* factory = pages_.find(page_name);
    QWidget* page = factory ? (*factory)(main_area) : create_placeholder_page(page_name);
    place(mainAreaGrid_, page, 0, 0, Pad::all(20));
    page->show();
    current_page_frame = page;
    if (QWidget* box = searchBox(); box && !box->toolTip().contains("Ctrl+F"))
        box->setToolTip(box->toolTip().isEmpty() ? QString("Search (Ctrl+F)")
                                                 : box->toolTip() + " (Ctrl+F)");
}

void CorvantaApp::refresh_current_page() {
    if (!current_page_name.empty())
        show_page(current_page_name);
}

QWidget* CorvantaApp::create_placeholder_page(const std::string& page_name) {
    auto* page = new Frame(main_area);
    auto* text = new Label(page, QString::fromStdString(page_name) + " Module\n\nComing soon!",
                           arial_font(24));
    text->setAlignment(Qt::AlignCenter);
    place(vstack(page), text, {}, Qt::AlignCenter);
    return page;
}

void CorvantaApp::_cleanup_charts() {
    cleanup_plots();
}

void CorvantaApp::on_closing() {
    try {
        _cleanup_charts();
        if (db)
            db->close();
    } catch (...) {
        // Every write is committed already; nothing here may keep the program from ending.
    }
    // Always, and later rather than now: this runs inside the window's own close event, and
    // a window that stayed would leave the process running with nothing on screen.
    deleteLater();
}

void CorvantaApp::closeEvent(QCloseEvent* event) {
    // Closing loses a document begun as leaving its page does: the page asks first.
    if (auto* page = qobject_cast<Page*>(current_page_frame); page && !page->mayLeave()) {
        event->ignore();
        return;
    }
    event->accept();
    on_closing();
}

} // namespace corvanta
