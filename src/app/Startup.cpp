#include "app/Startup.h"

#include "app/CorvantaApp.h"
#include "app/PageRegistry.h"
#include "backup/RestoreRecovery.h"
#include "common/Platform.h"
#include "common/SystemServices.h"
#include "common/WorkFiles.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QtCharts/QChartView>

#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

namespace corvanta {

namespace {

const char* const WINDOW_ICON = ":/corvanta/corvanta.png";

const char* const ALREADY_RUNNING = "Corvanta Offline is already running.";

const char* const TEMPORARY_KEY_TEXT =
    "\n\nThis run uses a temporary encryption key: tax PINs entered now are not stored, as "
    "they could never be read again, and stored ones cannot be read. Check the key file and "
    "start the program again.";

// The folders this run writes into: the data directory and, in a development run, the
// installed run's folder that backups and restores work on (when it exists).
std::vector<std::filesystem::path> dataFolders(const std::filesystem::path& appDir,
                                               const std::filesystem::path& backupDir) {
    std::vector<std::filesystem::path> folders{appDir};
    std::error_code unknown;
    if (!backupDir.empty() && backupDir != appDir &&
        std::filesystem::is_directory(backupDir, unknown))
        folders.push_back(backupDir);
    return folders;
}

// One running copy per data folder: a second start ends before it touches any file there.
std::optional<std::vector<InstanceLock>> claim(const std::vector<std::filesystem::path>& folders) {
    std::vector<InstanceLock> locks;
    for (const auto& folder : folders) {
        std::optional<InstanceLock> lock = InstanceLock::take(folder);
        if (!lock)
            return std::nullopt;
        locks.push_back(std::move(*lock));
    }
    return locks;
}

// Work files a run that was killed left in the folders and their assets.
void removeLeftovers(const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders)
        for (const auto& found : {folder, folder / "assets"})
            for (const auto& removed : removeStaleWorkFiles(found))
                std::cout << "✅ Removed a leftover work file: " << removed.string() << std::endl;
}

// Once, before the first message box or after the window maps: reading and scaling it is
// not part of the window's first frame.
void setWindowIcon() {
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(QIcon(WINDOW_ICON));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

void initialize_database() {
    DatabaseManager db;
    initialize_database(db);
    db.close();
}

void initialize_database(DatabaseManager& db) {
    if (!db.has_customers()) {
        std::cout << "📦 Adding sample data..." << std::endl;
        // on a temporary key the sample customer comes without the PIN it could never open
        db.add_customer("Jane Doe", "555-0199", "jane.doe@example.com", "123 Main St",
                        db.can_seal_tax_pins() ? std::optional<std::string>("P0512345")
                                               : std::nullopt);
        db.add_product("Consulting", "Hourly Rate", 50.0);
        db.save_setting("company_name", "My Business Inc");
        std::cout << "✅ Sample data added!" << std::endl;
    } else {
        std::cout << "✅ Database already has data." << std::endl;
    }
}

void cleanup_plots() {
    try {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* chart = qobject_cast<QChartView*>(widget))
                chart->close();
        }
    } catch (...) {
        // Nothing depends on the charts being closed; this is tidying up.
    }
}

PreparedStart::PreparedStart() = default;
PreparedStart::PreparedStart(PreparedStart&&) noexcept = default;
PreparedStart& PreparedStart::operator=(PreparedStart&&) noexcept = default;
PreparedStart::~PreparedStart() = default;

namespace {

// Seeds through a store object of its own, then opens the window's, so that the log shows
// both connections in the order of a start that did it all on one thread.
void openStores(PreparedStart& start) {
    const StoreContext& context = StoreContext::get();
    std::cout << "🚀 Starting Corvanta Offline..." << std::endl;
    // A database this start creates protects its issued invoices from the first one on; a
    // file that exists keeps its setting (none, so off, for a file of an earlier build).
    std::error_code ec;
    const bool newDatabase = !std::filesystem::exists(context.dbPath(), ec) ||
                             std::filesystem::file_size(context.dbPath(), ec) == 0;
    {
        DatabaseManager db(context, std::nullopt, DatabaseManager::OneTimeBuilds::Deferred);
        if (newDatabase)
            db.set_protects_issued_invoices(true);
        initialize_database(db);
        start.theme = db.get_theme();
        db.close();
    }
    // The window runs a build the file needs once it shows (CorvantaApp).
    start.windowStore = std::make_unique<DatabaseManager>(context, std::nullopt,
                                                          DatabaseManager::OneTimeBuilds::Deferred);
}

} // namespace

PreparedStart prepareStart(const std::filesystem::path& appDir,
                           const std::filesystem::path& backupDir) {
    PreparedStart start;
    platform::createPrivateDirectories(appDir);
    const auto folders = dataFolders(appDir, backupDir);
    start.locks = claim(folders);
    if (!start.locks)
        return start;
    // A restore cut short is settled before the key file and the database are read.
    start.leftAlone = recover_interrupted_restore(backupDir.empty() ? appDir : backupDir);
    const StoreContext& context = StoreContext::setUp(appDir, backupDir);
    removeLeftovers(folders);
    if (start.leftAlone.empty() && !context.temporaryKey())
        openStores(start);
    return start;
}

int runApplication(QApplication& app, PreparedStart start) {
    if (!start.locks) {
        std::cerr << ALREADY_RUNNING << std::endl;
        setWindowIcon();
        systemServices().showError("Corvanta Offline", ALREADY_RUNNING);
        return 1;
    }
    if (!start.windowStore) {
        const StoreContext& context = StoreContext::get();
        setWindowIcon();
        if (!start.leftAlone.empty())
            systemServices().showWarning("Corvanta Offline", joined(start.leftAlone));
        if (context.temporaryKey())
            systemServices().showWarning("Encryption Key",
                                         context.keyWarning() + TEMPORARY_KEY_TEXT);
        openStores(start);
    }
    // The theme last chosen on the settings page (Light when none), set before any window
    // exists, so that the window and the settings page's theme menu agree.
    set_appearance_mode(start.theme);

    auto* window = new CorvantaApp(PageRegistry::pages(), CorvantaApp::FirstPage::OnceShown,
                                   std::move(start.windowStore));
    // The loop ends when the window is destroyed, not merely when it is hidden.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    QTimer::singleShot(0, &app, setWindowIcon);
    app.exec();
    cleanup_plots();
    return 0;
}

int runApplication(QApplication& app, const std::filesystem::path& appDir,
                   const std::filesystem::path& backupDir) {
    return runApplication(app, prepareStart(appDir, backupDir));
}

} // namespace corvanta
