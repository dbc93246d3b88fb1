#include "StoreFixture.h"

#include "database/StoreContext.h"

#include <sqlite3.h>

#include <atomic>
#include <string>
#include <thread>

namespace corvanta::testing {
namespace {

class ReadingConnectionTest : public StoreFixture {
protected:
    std::unique_ptr<DatabaseManager> reader(std::function<bool()> stop = {}) {
        return DatabaseManager::openForReading(store().context(), dbPath(), std::move(stop));
    }

    static std::string failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const DatabaseError& e) {
            return e.what();
        }
        return "(none)";
    }
};

TEST_F(ReadingConnectionTest, SeesWhatTheStoreCommitsAndRefusesEveryWrite) {
    addCustomer("Ada");
    auto read = reader();
    EXPECT_EQ(read->countCustomers({"ada"}), 1);
    addCustomer("Adam");
    EXPECT_EQ(read->countCustomers({"ada"}), 2);
    EXPECT_NE(
        failureOf([&] { read->add_customer("Eve", "", "", "", std::nullopt); }).find("readonly"),
        std::string::npos);
    EXPECT_EQ(store().countCustomers({}), 2);
}

// A file written by an earlier build stays as it was: only the store's own opening upgrades.
TEST_F(ReadingConnectionTest, OpeningRunsNoUpgrade) {
    const auto old = dir / "old.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(old.string().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    auto read = DatabaseManager::openForReading(StoreContext::get(), old);
    EXPECT_EQ(toInt(read->cursor().execute("SELECT COUNT(*) FROM sqlite_master").fetchone()->at(0)),
              1);
}

TEST_F(ReadingConnectionTest, AMissingFileIsRefusedAndNotCreated) {
    EXPECT_NE(failureOf([&] {
                  DatabaseManager::openForReading(StoreContext::get(), dir / "none.db");
              }).find("unable to open"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
}

// The stop is asked while the statement runs, from the thread that runs it.
TEST_F(ReadingConnectionTest, AStatementEndsOnceStopSaysSo) {
    store();
    std::atomic<bool> stop = false;
    auto read = reader([&] { return stop.load(); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    const std::string failure = failureOf([&] {
        // Seconds of work when nothing stops it, so that a stop that fails fails the test
        // instead of hanging it.
        read->cursor().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 500000000) SELECT COUNT(*) FROM n");
    });
    stopper.join();
    EXPECT_EQ(failure, "interrupted");
    stop = false;
    EXPECT_EQ(read->countCustomers({}), 0); // the connection goes on
}

} // namespace
} // namespace corvanta::testing
