#include "PageTestFixture.h"

#include "views/BackgroundSearch.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvanta::testing {
namespace {

// Runs until the search is stopped: SQLite counts on without end.
constexpr const char* endless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n";

class BackgroundSearchTest : public PageTest {
protected:
    BackgroundSearchTest()
        : search(nullptr, store()) {}

    // A test that stopped before letting its job go on would leave the job waiting, and the
    // search's ending with it.
    void TearDown() override {
        try {
            release.set_value();
        } catch (const std::future_error&) {
            // let go already
        }
    }

    // A job that shows `word` once it may go on.
    BackgroundSearch::Job showing(std::string word, std::shared_future<void> goOn = {}) {
        return [this, word, goOn](DatabaseManager&) -> BackgroundSearch::Show {
            ++started;
            if (goOn.valid())
                goOn.wait();
            return [this, word] {
                shownWords.push_back(word);
            };
        };
    }

    // False when the jobs have not started within five seconds.
    bool waitUntilStarted(int jobs) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (started < jobs) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::atomic<int> started = 0;
    // The job waits for this; the test lets it go on.
    std::promise<void> release;
    std::vector<std::string> shownWords;
    BackgroundSearch search;
};

TEST_F(BackgroundSearchTest, AnAnswerThatArrivesAfterANewerAskIsNotShown) {
    search.ask(showing("old", release.get_future().share()));
    ASSERT_TRUE(waitUntilStarted(1));
    search.ask(showing("new"));
    release.set_value(); // the old one ends only now, after the newer ask
    ASSERT_TRUE(search.waitForAnswer());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownWords, std::vector<std::string>{"new"});
}

TEST_F(BackgroundSearchTest, ANewerAskStopsTheStatementRunningAndItsEndIsNoFailure) {
    std::atomic<bool> stopped = false;
    bool failed = false;
    QObject::connect(&search, &BackgroundSearch::failed, [&] { failed = true; });
    search.ask([&](DatabaseManager& reader) -> BackgroundSearch::Show {
        ++started;
        try {
            reader.cursor().execute(endless);
        } catch (const DatabaseError&) {
            stopped = true;
            throw;
        }
        return [this] {
            shownWords.push_back("endless");
        };
    });
    ASSERT_TRUE(waitUntilStarted(1));
    ::testing::internal::CaptureStderr();
    search.ask(showing("new"));
    ASSERT_TRUE(search.waitForAnswer());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(shownWords, std::vector<std::string>{"new"});
    EXPECT_FALSE(failed);
}

TEST_F(BackgroundSearchTest, AFailureIsReportedAsSearchFailed) {
    bool answered = false;
    bool failedFirst = false;
    QObject::connect(&search, &BackgroundSearch::failed, [&] { failedFirst = !answered; });
    QObject::connect(&search, &BackgroundSearch::answered, [&] { answered = true; });
    search.ask([](DatabaseManager&) -> BackgroundSearch::Show {
        throw std::runtime_error("the disk is gone");
    });
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(search.waitForAnswer());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Search failed: the disk is gone\n");
    EXPECT_TRUE(answered);
    EXPECT_TRUE(failedFirst);
}

TEST_F(BackgroundSearchTest, TheReaderCannotWrite) {
    search.ask([](DatabaseManager& reader) -> BackgroundSearch::Show {
        reader.add_customer("Eve", "", "", "", std::nullopt);
        return {};
    });
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(search.waitForAnswer());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Search failed: attempt to write"),
              std::string::npos);
    EXPECT_EQ(store().countCustomers({}), 0);
}

TEST_F(BackgroundSearchTest, ACancelledSearchIsNeverShown) {
    search.ask(showing("cancelled", release.get_future().share()));
    search.cancel();
    EXPECT_FALSE(search.pending());
    release.set_value();
    search.ask(showing("next"));
    ASSERT_TRUE(search.waitForAnswer());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownWords, std::vector<std::string>{"next"});
}

TEST_F(BackgroundSearchTest, ReadingNowUsesTheSearchsConnectionOnlyWhileItIsFree) {
    const auto count = [](DatabaseManager& reader) {
        return reader.countCustomers({});
    };
    EXPECT_EQ(search.readNow(count), std::nullopt); // not opened yet
    search.ask(showing("busy", release.get_future().share()));
    ASSERT_TRUE(waitUntilStarted(1));
    EXPECT_EQ(search.readNow(count), std::nullopt);
    release.set_value();
    ASSERT_TRUE(search.waitForAnswer());
    store().add_customer("Ada", "", "", "", std::nullopt);
    EXPECT_EQ(search.readNow(count), std::optional<std::int64_t>(1));
}

// A page closed while its search runs waits only until the statement stops.
TEST_F(BackgroundSearchTest, EndingStopsTheStatementRunning) {
    auto ending = std::make_unique<BackgroundSearch>(nullptr, store());
    ending->ask([&](DatabaseManager& reader) -> BackgroundSearch::Show {
        ++started;
        reader.cursor().execute(endless);
        return {};
    });
    ASSERT_TRUE(waitUntilStarted(1));
    // Ended on a thread of its own that is let go of, so that an ending that never comes
    // fails the test instead of hanging it (the future of std::async would wait for it).
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread([ending = std::move(ending), ended = std::move(ended)]() mutable {
        ending.reset();
        ended.set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

} // namespace
} // namespace corvanta::testing
