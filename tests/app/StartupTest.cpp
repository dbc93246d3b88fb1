#include "AppTestSupport.h"

#include "app/CorvantaApp.h"
#include "app/Startup.h"
#include "backup/BackupManager.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "support/CaptureStdout.h"
#include "support/CrashedRestore.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace corvanta {
namespace {

using testing::CaptureStdout;
using testing::TempDir;

// Each test starts the program on a data directory of its own.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureStdout quiet;
        StoreContext::setUp(dir / "Corvanta");
    }

    // Runs the whole start-up and closes the window as soon as it shows; `whileOpen`
    // looks at the open window first.
    int startAndClose(const std::function<void(CorvantaApp&)>& whileOpen = {}) {
        QTimer::singleShot(0, [whileOpen] {
            auto* window = testing::findTopLevel<CorvantaApp>();
            ASSERT_NE(window, nullptr);
            if (whileOpen)
                whileOpen(*window);
            window->close();
        });
        return runApplication(*qApp);
    }

    std::string dbPath() const { return (dir / "Corvanta" / "Corvanta.db").string(); }

    TempDir dir;
};

TEST_F(StartupTest, FirstStartPrintsItsLinesInOrderAndSeeds) {
    TempDir fresh;
    CaptureStdout out;
    StoreContext::setUp(fresh / "Corvanta");
    EXPECT_EQ(startAndClose(), 0);

    std::string db = (fresh / "Corvanta" / "Corvanta.db").string();
    std::vector<std::string> expected = {
        "📁 Database directory: " + (fresh / "Corvanta").string(),
        "📄 Database path: " + db,
        "✅ Created encryption key: " + (fresh / "Corvanta" / "secret.key").string(),
        "🚀 Starting Corvanta Offline...",
        "✅ Database connected: " + db,
        "📦 Adding sample data...",
        "✅ Sample data added!",
        "✅ Database connected: " + db,
    };
    std::vector<std::string> lines = out.lines();
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);

    DatabaseManager check;
    auto customers = check.get_all_customers();
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(toText(customers[0][2]), "555-0199");
    EXPECT_EQ(toText(customers[0][4]), "123 Main St");
    EXPECT_EQ(check.decrypt_data(toText(customers[0][5]))->size(), 8u);
    auto products = check.get_all_products();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(toText(products[0][1]), "Consulting");
    EXPECT_EQ(toText(products[0][2]), "Hourly Rate");
    EXPECT_DOUBLE_EQ(toReal(products[0][3]), 50.0);
    EXPECT_EQ(check.get_setting("company_name"), "My Business Inc");
}

TEST_F(StartupTest, LaterStartAddsNothing) {
    {
        CaptureStdout quiet;
        startAndClose();
    }
    CaptureStdout out;
    EXPECT_EQ(startAndClose(), 0);
    std::vector<std::string> expected = {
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
    EXPECT_EQ(toText(products[0][1]), "Widget");
    EXPECT_EQ(toText(products[1][1]), "Consulting");
    EXPECT_EQ(check.get_setting("company_name"), "My Business Inc");
}

TEST_F(StartupTest, OpensInLightWhateverThemeIsStored) {
    CaptureStdout quiet;
    {
        DatabaseManager db;
        db.set_theme("Dark");
    }
    set_appearance_mode("Dark");
    std::string modeWhileOpen;
    startAndClose([&](CorvantaApp&) { modeWhileOpen = get_appearance_mode(); });
    EXPECT_EQ(modeWhileOpen, "Light");
    DatabaseManager check;
    EXPECT_EQ(check.get_theme(), "Dark");
}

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
    EXPECT_EQ(runApplication(*qApp), 0);
    EXPECT_TRUE(storeClosed);
    EXPECT_TRUE(window.isNull());
    cleanup_plots(); // a second time changes nothing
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
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "⚠️ An interrupted restore was completed: " + appDir.string() +
                            " holds the restored backup.");
    EXPECT_EQ(lines[1], "🚀 Starting Corvanta Offline...");
    EXPECT_EQ(lines[3], "✅ Database already has data.");
    DatabaseManager check;
    auto customers = check.get_all_customers();
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(toText(customers[0][1]), "Restored Customer");
    for (const auto& entry : std::filesystem::directory_iterator(appDir))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".restore-staging-"));
}
#endif

} // namespace
} // namespace corvanta
