#include "AppTestSupport.h"

#include "app/CorvantaApp.h"
#include "app/Sidebar.h"
#include "app/Startup.h"
#include "backup/BackupManager.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "support/CaptureStdout.h"
#include "support/CrashedRestore.h"
#include "support/EarlierFile.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include "common/InstanceLock.h"
#include "common/Platform.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>

#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <sstream>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace corvanta {
namespace {

using testing::CaptureStderr;
using testing::CaptureStdout;
using testing::TempDir;

// Each test starts the program on a data directory of its own.
class StartupTest : public ::testing::Test {
protected:
    // The store is ready before the start, for tests that prepare the data.
    void SetUp() override {
        CaptureStdout quiet;
        StoreContext::setUp(appDir);
    }

    // Runs the whole start-up on `appDir` and closes the window as soon as it shows;
    // `whileOpen` looks at the open window first.
    int startAndClose(const std::function<void(CorvantaApp&)>& whileOpen = {}) {
        closeOnceShown(whileOpen);
        return runApplication(*qApp, appDir);
    }

    void closeOnceShown(const std::function<void(CorvantaApp&)>& whileOpen = {}) {
        QTimer::singleShot(0, [whileOpen] {
            auto* window = testing::findTopLevel<CorvantaApp>();
            ASSERT_NE(window, nullptr);
            if (whileOpen)
                whileOpen(*window);
            window->close();
        });
    }

    std::string dbPath() const { return (appDir / "Corvanta.db").string(); }

    // What a first start on `appDir` prints, up to the window's own store object.
    std::vector<std::string> firstStartLines() const {
        return {
            "📁 Database directory: " + appDir.string(),
            "📄 Database path: " + dbPath(),
            "✅ Created encryption key: " + (appDir / "secret.key").string(),
            "🚀 Starting Corvanta Offline...",
            "✅ Database connected: " + dbPath(),
            "📦 Adding sample data...",
            "✅ Sample data added!",
            "✅ Database connected: " + dbPath(),
        };
    }

    // Points `appDir` at a folder no start has used yet, not even this fixture's set-up.
    void useUnusedFolder() { appDir = unused / "Corvanta"; }

    // The same with a key file that cannot be read, so that the start must warn first.
    void useUnusedFolderWithUnreadableKey() {
        useUnusedFolder();
        std::filesystem::create_directories(appDir);
        testing::writeFile(appDir / "secret.key", "not a key");
    }

    TempDir dir;
    TempDir unused;
    std::filesystem::path appDir = dir / "Corvanta";
};

TEST_F(StartupTest, FirstStartPrintsItsLinesInOrderAndSeeds) {
    useUnusedFolder();
    CaptureStdout out;
    EXPECT_EQ(startAndClose(), 0);

    const std::vector<std::string> expected = firstStartLines();
    std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);

    DatabaseManager check;
    auto customers = check.get_all_customers();
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].phone, "555-0199");
    EXPECT_EQ(customers[0].address, "123 Main St");
    EXPECT_EQ(check.decrypt_data(customers[0].tax_pin), "P0512345");
    auto products = check.get_all_products();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].name, "Consulting");
    EXPECT_EQ(products[0].description, "Hourly Rate");
    EXPECT_DOUBLE_EQ(products[0].price, 50.0);
    EXPECT_EQ(check.get_setting("company_name"), "My Business Inc");
}

TEST_F(StartupTest, ADatabaseTheFirstStartCreatesIsProtectedAndAnEarlierOneIsNot) {
    {
        CaptureStdout quiet;
        useUnusedFolder();
        startAndClose();
        DatabaseManager check;
        EXPECT_TRUE(check.protects_issued_invoices());
        // a later start leaves the setting as the user left it
        check.set_protects_issued_invoices(false);
        check.close();
        startAndClose();
        EXPECT_FALSE(DatabaseManager().protects_issued_invoices());
    }
    CaptureStdout quiet;
    appDir = dir / "Corvanta";
    StoreContext::setUp(appDir);
    DatabaseManager(std::nullopt).add_product("Chair", "", 5); // a file of an earlier build
    startAndClose();
    EXPECT_FALSE(DatabaseManager().protects_issued_invoices());
}

TEST_F(StartupTest, LaterStartAddsNothing) {
    {
        CaptureStdout quiet;
        startAndClose();
    }
    CaptureStdout out;
    EXPECT_EQ(startAndClose(), 0);
    std::vector<std::string> expected = {
        "📁 Database directory: " + appDir.string(),
        "📄 Database path: " + dbPath(),
        "🚀 Starting Corvanta Offline...",
        "✅ Database connected: " + dbPath(),
        "✅ Database already has data.",
        "✅ Database connected: " + dbPath(),
    };
    std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
    DatabaseManager check;
    EXPECT_EQ(check.get_all_customers().size(), 1u);
    EXPECT_EQ(check.get_all_products().size(), 1u);
}

// The program prepares the folders and the store on a thread of its own while Qt connects to
// the display: the start prints the same lines in the same order, and the window keeps the
// store object the preparing thread opened.
TEST_F(StartupTest, APreparationOnAnotherThreadStartsAsTheWholeSequenceDoes) {
    useUnusedFolder();
    CaptureStdout out;
    PreparedStart start =
        std::async(std::launch::async, [this] { return prepareStart(appDir); }).get();
    ASSERT_NE(start.windowStore, nullptr);
    EXPECT_EQ(out.lines(), firstStartLines()) << "all done before the application's part";

    const DatabaseManager* prepared = start.windowStore.get();
    const DatabaseManager* kept = nullptr;
    closeOnceShown([&](CorvantaApp& window) { kept = window.db.get(); });
    EXPECT_EQ(runApplication(*qApp, std::move(start)), 0);
    EXPECT_EQ(kept, prepared);
    std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), firstStartLines().size());
    lines.resize(firstStartLines().size());
    EXPECT_EQ(lines, firstStartLines());
    EXPECT_EQ(DatabaseManager().get_all_customers().size(), 1u);
}

// A warning is shown before the store opens, as it always was: a preparation that must warn
// leaves the seeding to the interface thread, which does it once the warning is shown.
TEST_F(StartupTest, APreparationThatMustWarnLeavesTheStoreToTheWindowsThread) {
    useUnusedFolderWithUnreadableKey();
    testing::ScriptedServices services;
    CaptureStdout out;

    PreparedStart start = prepareStart(appDir);
    EXPECT_EQ(start.windowStore, nullptr);
    EXPECT_THAT(out.lines(), ::testing::Not(::testing::Contains("🚀 Starting Corvanta Offline...")));
    EXPECT_TRUE(services.messages.empty());

    closeOnceShown();
    EXPECT_EQ(runApplication(*qApp, std::move(start)), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].title, "Encryption Key");
    EXPECT_THAT(out.lines(), ::testing::Contains("📦 Adding sample data..."));
    EXPECT_EQ(DatabaseManager().get_all_customers().size(), 1u);
}

TEST_F(StartupTest, OnlyMissingCustomersDecideToSeed) {
    CaptureStdout quiet;
    {
        DatabaseManager db;
        db.add_product("Widget", "", 9.5);
        db.save_setting("company_name", "Acme Ltd");
    }
    startAndClose();
    DatabaseManager check;
    auto products = check.get_all_products();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].name, "Widget");
    EXPECT_EQ(products[1].name, "Consulting");
    EXPECT_EQ(check.get_setting("company_name"), "My Business Inc");
}

// The stored theme ("" for none) and the appearance the window opens in.
struct StartTheme {
    const char* stored;
    const char* opensIn;
};

void PrintTo(const StartTheme& t, std::ostream* os) {
    *os << (*t.stored ? t.stored : "none stored") << " opens in " << t.opensIn;
}

class StartupThemeTest : public StartupTest, public ::testing::WithParamInterface<StartTheme> {};

TEST_P(StartupThemeTest, OpensInTheStoredTheme) {
    CaptureStdout quiet;
    if (*GetParam().stored) {
        DatabaseManager db;
        db.set_theme(GetParam().stored);
    }
    // The mode left over from before must not decide.
    set_appearance_mode(GetParam().opensIn == std::string("Dark") ? "Light" : "Dark");
    std::string modeWhileOpen;
    startAndClose([&](CorvantaApp&) { modeWhileOpen = get_appearance_mode(); });
    set_appearance_mode("Light");
    EXPECT_EQ(modeWhileOpen, GetParam().opensIn);
}

INSTANTIATE_TEST_SUITE_P(Themes, StartupThemeTest,
                         ::testing::Values(StartTheme{"", "Light"}, StartTheme{"Dark", "Dark"},
                                           StartTheme{"Light", "Light"}),
                         [](const ::testing::TestParamInfo<StartTheme>& info) {
                             return std::string(*info.param.stored ? info.param.stored : "None");
                         });

TEST_F(StartupTest, CloseButtonClosesTheStoreDestroysTheWindowAndEndsWithZero) {
    CaptureStdout quiet;
    QPointer<CorvantaApp> window;
    bool storeClosed = false;
    QTimer::singleShot(0, [&] {
        window = testing::findTopLevel<CorvantaApp>();
        ASSERT_NE(window, nullptr);
        window->close();
        try {
            window->db->conn();
        } catch (const std::exception&) {
            storeClosed = true;
        }
    });
    EXPECT_EQ(runApplication(*qApp, appDir), 0);
    EXPECT_TRUE(storeClosed);
    EXPECT_TRUE(window.isNull());
    cleanup_plots(); // a second time changes nothing
}

// Start-up maps the window before it builds the page, and builds it before the window's
// first paint: the first frame on screen holds the page, as it always did.
TEST_F(StartupTest, TheWindowMapsBeforeItsPageAndFirstPaintsWithIt) {
    CaptureStdout quiet;
    bool pageAtShow = true;
    std::optional<bool> pageAtFirstPaint;
    QTimer::singleShot(0, [&] {
        auto* window = testing::findTopLevel<CorvantaApp>();
        ASSERT_NE(window, nullptr);
        pageAtShow = window->current_page_frame != nullptr;
        testing::onEvent(window->sidebar, QEvent::Paint, [&, window] {
            if (pageAtFirstPaint)
                return;
            pageAtFirstPaint = window->current_page_frame != nullptr;
            QTimer::singleShot(0, window, &QWidget::close);
        });
    });
    EXPECT_EQ(runApplication(*qApp, appDir), 0);
    EXPECT_FALSE(pageAtShow);
    EXPECT_EQ(pageAtFirstPaint, true);
}

// A large file of an earlier build: the window shows at once with no page, the build runs on
// a thread of its own while the window's event loop goes on (timers fire, it repaints), and
// then the page shows what the built figures say.
TEST_F(StartupTest, AnEarlierLargeFileIsBuiltBehindTheShownWindow) {
    testing::writeEarlierFile(appDir / "Corvanta.db", 10000);
    CaptureStdout quiet;
    bool pageWhileBuilding = true;
    int ticksWhileBuilding = 0;
    std::string pageAfter;
    QTimer::singleShot(0, [&] {
        auto* window = testing::findTopLevel<CorvantaApp>();
        ASSERT_NE(window, nullptr);
        pageWhileBuilding = window->current_page_frame != nullptr;
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [&, window] {
            if (!window->current_page_frame) {
                ++ticksWhileBuilding;
                return;
            }
            pageAfter = window->current_page_name;
            window->close();
        });
        poll->start(2);
    });
    EXPECT_EQ(runApplication(*qApp, appDir), 0);

    EXPECT_FALSE(pageWhileBuilding);
    EXPECT_GE(ticksWhileBuilding, 2);
    EXPECT_EQ(pageAfter, "Dashboard");
    DatabaseManager check;
    EXPECT_FALSE(check.oneTimeBuildDue());
    EXPECT_THAT(check.check_figures(), ::testing::IsEmpty());
    DocumentSearch carol;
    carol.text = "carol";
    EXPECT_EQ(check.countDocuments(carol), 3333);
}

#ifndef _WIN32
// A restore killed after it had moved the restored database in but not yet the key: the next
// start finishes it before the store opens the database, so the user's restored data is there
// and nothing is seeded over it.
TEST_F(StartupTest, ARestoreCutShortIsFinishedBeforeTheStoreOpens) {
    const auto appDir = dir / "Corvanta";
    const auto archive = dir / "backup.zip";
    {
        CaptureStdout quiet;
        DatabaseManager db;
        db.add_customer("Restored Customer", "", "", "", std::nullopt);
        db.close();
        testing::ScriptedServices services;
        services.fileAnswers.push_back(archive);
        ASSERT_TRUE(BackupManager(appDir).create_backup());
        DatabaseManager later;
        later.add_customer("Customer Added Later", "", "", "", std::nullopt);
    }
    ASSERT_TRUE(testing::killRestoreAt(appDir, archive, "place secret.key"));

    CaptureStdout out;
    EXPECT_EQ(startAndClose(), 0);

    std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "⚠️ An interrupted restore was completed: " + appDir.string() +
                            " holds the restored backup.");
    EXPECT_EQ(lines[1], "📁 Database directory: " + appDir.string());
    EXPECT_EQ(lines[3], "🚀 Starting Corvanta Offline...");
    EXPECT_EQ(lines[5], "✅ Database already has data.");
    DatabaseManager check;
    auto customers = check.get_all_customers();
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].name, "Restored Customer");
    for (const auto& entry : std::filesystem::directory_iterator(appDir))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".restore-staging-"));
}
#endif

#ifndef _WIN32
// Every entry below the folder with its content and modification time.
std::map<std::string, std::string> entriesWithTimes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto written = std::filesystem::last_write_time(entry.path());
        entries[entry.path().lexically_relative(folder).string()] =
            (entry.is_directory() ? "<folder>" : testing::readFile(entry.path())) + " @" +
            std::to_string(written.time_since_epoch().count());
    }
    return entries;
}

// Another running copy of the program, as far as the data folder can tell: a process holding
// its lock until it is killed.
class RunningCopy {
public:
    explicit RunningCopy(const std::filesystem::path& folder) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            auto lock = InstanceLock::take(folder);
            const char held = lock ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1)
                _exit(2);
            for (;;)
                pause();
        }
        char held = 0;
        holding_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~RunningCopy() { kill(); }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    bool holding() const { return holding_; }
    // SIGKILL, as a crash would end it.
    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

TEST_F(StartupTest, ASecondCopyOnTheSameFolderSaysSoAndTouchesNothing) {
    {
        CaptureStdout quiet;
        ASSERT_EQ(startAndClose(), 0);
    }
    RunningCopy first(appDir);
    ASSERT_TRUE(first.holding());
    const auto before = entriesWithTimes(dir.path());
    testing::ScriptedServices services;
    CaptureStdout out;
    CaptureStderr err;

    EXPECT_EQ(runApplication(*qApp, appDir), 1);

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "error");
    EXPECT_EQ(services.messages[0].text, "Corvanta Offline is already running.");
    EXPECT_EQ(err.text(), "Corvanta Offline is already running.\n");
    EXPECT_TRUE(out.lines().empty());
    EXPECT_EQ(entriesWithTimes(dir.path()), before);
    EXPECT_EQ(testing::findTopLevel<CorvantaApp>(), nullptr) << "no window";
}

TEST_F(StartupTest, ACopyKilledWhileRunningLeavesTheFolderFree) {
    RunningCopy first(appDir);
    ASSERT_TRUE(first.holding());
    first.kill();
    testing::ScriptedServices services;
    CaptureStdout quiet;

    EXPECT_EQ(startAndClose(), 0);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(StartupTest, TheKeyWarningIsShownOnceAndTheSampleHasNoPin) {
    useUnusedFolderWithUnreadableKey();
    testing::ScriptedServices services;
    CaptureStdout out;

    EXPECT_EQ(startAndClose(), 0);

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "warning");
    EXPECT_THAT(services.messages[0].text,
                ::testing::StartsWith("⚠️ Warning: Encryption setup failed: "));
    EXPECT_THAT(services.messages[0].text, ::testing::HasSubstr("tax PINs"));
    DatabaseManager check;
    ASSERT_EQ(check.get_all_customers().size(), 1u);
    EXPECT_EQ(check.get_all_customers()[0].tax_pin, std::nullopt);
}

TEST_F(StartupTest, WorkFilesAKilledRunLeftAreRemovedAndTheUsersStay) {
    const auto earlier = platform::processStartTime() - std::chrono::hours(1);
    const auto stale = appDir / ".corvanta-work-0123456789abcdef";
    const auto staleUpload = appDir / "assets" / ".corvanta-0123456789abcdef";
    const auto users = appDir / "assets" / "company_logo_brand.png";
    for (const auto& file : {stale, staleUpload, users}) {
        testing::writeFile(file, "content");
        std::filesystem::last_write_time(file, earlier);
    }
    CaptureStdout quiet;

    EXPECT_EQ(startAndClose(), 0);

    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(staleUpload));
    EXPECT_TRUE(std::filesystem::exists(users));
}

TEST_F(StartupTest, APlantedRestoreFolderIsShownAndTheProgramStartsOnTheUntouchedData) {
    {
        CaptureStdout quiet;
        DatabaseManager db;
        db.add_customer("The User's Customer", "", "", "", std::nullopt);
    }
    const auto planted = appDir / ".restore-staging-0123456789abcdef";
    testing::writeFile(planted / "new" / "Corvanta.db", "a planted database");
    testing::writeFile(planted / "journal", "corvanta restore journal 1\naside Corvanta.db\n"
                                            "place Corvanta.db\nend\n");
    testing::writeFile(planted / "committed", "");
    std::filesystem::permissions(planted, std::filesystem::perms::all);
    testing::ScriptedServices services;
    CaptureStdout quiet;
    CaptureStderr err;

    EXPECT_EQ(startAndClose(), 0);

    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].kind, "warning");
    EXPECT_THAT(services.messages[0].text, ::testing::HasSubstr(planted.string()));
    EXPECT_THAT(err.text(), ::testing::HasSubstr(planted.string()));
    DatabaseManager check;
    ASSERT_EQ(check.get_all_customers().size(), 1u);
    EXPECT_EQ(check.get_all_customers()[0].name, "The User's Customer");
    EXPECT_EQ(testing::readFile(planted / "new" / "Corvanta.db"), "a planted database");
}
#endif

} // namespace
} // namespace corvanta
