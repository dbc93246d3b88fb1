// The builds a file of an earlier build needs once (its summaries and its document search
// table), run apart from the open, and the stamp that lets an up-to-date file skip the
// upgrade steps.
#include "StoreFixture.h"

#include "support/EarlierFile.h"

#include "database/SqliteConnection.h"
#include "database/StoreContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace corvanta {
namespace {

using Builds = DatabaseManager::OneTimeBuilds;

class OneTimeBuildTest : public testing::StoreFixture {
protected:
    std::unique_ptr<DatabaseManager> openWith(Builds builds) const {
        testing::CaptureStdout quiet;
        return std::make_unique<DatabaseManager>(StoreContext::get(), dbPath(), builds);
    }

    // Everything the builds make is there and agrees with the documents.
    static void expectBuilt(DatabaseManager& db) {
        EXPECT_FALSE(db.oneTimeBuildDue());
        EXPECT_THAT(db.check_figures(), ::testing::IsEmpty());
        DocumentSearch bob;
        bob.text = "bob jo";
        // every third document is Bob's
        EXPECT_EQ(db.countDocuments(bob), largeFile / 3);
        DocumentSearch amount;
        amount.text = "1234.25"; // the totals of 1234, 11234, 21234, 31234 and 41234
        EXPECT_EQ(db.countDocuments(amount), 5);
    }

    // More documents than a build at open takes on, in several runs.
    static constexpr int largeFile = 45000;
};

TEST_F(OneTimeBuildTest, AnEarlierFileBuildsOnceWithProgressAndThenReadsRight) {
    testing::writeEarlierFile(dbPath(), largeFile);
    auto db = openWith(Builds::Deferred);
    EXPECT_TRUE(db->oneTimeBuildDue());

    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    db->runOneTimeBuilds(
        [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); });

    ASSERT_GE(reports.size(), 4u) << "a report per run";
    EXPECT_EQ(reports.front().first, 0);
    EXPECT_EQ(reports.back().first, reports.back().second);
    EXPECT_GT(reports.back().second, 0);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].first, reports[i - 1].first);
        EXPECT_EQ(reports[i].second, reports.back().second);
    }
    expectBuilt(*db);
    db.reset();
    expectBuilt(*openWith(Builds::Deferred));
}

TEST_F(OneTimeBuildTest, ABuildCutShortLeavesTheFileToBuildAgain) {
    testing::writeEarlierFile(dbPath(), largeFile);
    auto db = openWith(Builds::Deferred);
    int reports = 0;
    EXPECT_THROW(db->runOneTimeBuilds([&](std::int64_t, std::int64_t) {
        if (++reports == 3)
            throw std::runtime_error("cut short");
    }),
                 std::runtime_error);
    db.reset();

    auto again = openWith(Builds::Deferred);
    EXPECT_TRUE(again->oneTimeBuildDue());
    again->runOneTimeBuilds({});
    expectBuilt(*again);
}

#ifndef _WIN32
TEST_F(OneTimeBuildTest, ABuildKilledHalfwayLeavesTheFileToBuildAgain) {
    testing::writeEarlierFile(dbPath(), largeFile);
    openWith(Builds::Deferred).reset(); // the upgrade's own steps are done and committed
    const pid_t child = fork();
    if (child == 0) {
        auto db = openWith(Builds::Deferred);
        db->runOneTimeBuilds([](std::int64_t done, std::int64_t) {
            if (done > 0)
                ::kill(::getpid(), SIGKILL);
        });
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto db = openWith(Builds::Deferred);
    EXPECT_TRUE(db->oneTimeBuildDue());
    db->runOneTimeBuilds({});
    expectBuilt(*db);
}
#endif

// Opened by any other means than the start-up, a file builds at open as it always did; and
// a small one does even when the caller would build on a thread.
struct OpenCase {
    const char* name;
    int documents;
    Builds builds;
    bool dueAfterOpen;
};

class OneTimeBuildOpenTest : public OneTimeBuildTest,
                             public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OneTimeBuildOpenTest, BuildsAtOpenOrLeavesItDue) {
    testing::writeEarlierFile(dbPath(), GetParam().documents);
    auto db = openWith(GetParam().builds);
    EXPECT_EQ(db->oneTimeBuildDue(), GetParam().dueAfterOpen);
    if (!GetParam().dueAfterOpen) {
        EXPECT_THAT(db->check_figures(), ::testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OneTimeBuildOpenTest,
                         ::testing::Values(OpenCase{"LargeInline", 3000, Builds::Inline, false},
                                           OpenCase{"LargeDeferred", 3000, Builds::Deferred, true},
                                           OpenCase{"SmallDeferred", 300, Builds::Deferred, false},
                                           OpenCase{"EmptyDeferred", 0, Builds::Deferred, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes made around the store after its upgrade (the sqlite3 shell, an earlier build)
// are found at the next open: the stamp of an up-to-date file no longer holds.
TEST_F(OneTimeBuildTest, SchemaChangedAroundTheStoreIsUpgradedAgain) {
    addCustomer("Alice Smith");
    addDocument(1, 10);
    store().close();
    {
        SqliteConnection shell(dbPath());
        shell.executeScript("DROP INDEX idx_invoices_owing; DROP TRIGGER document_search_insert; "
                            "DROP INDEX idx_figure_customers_paid;");
    }
    auto db = openWith(Builds::Deferred);
    for (const char* name :
         {"idx_invoices_owing", "document_search_insert", "idx_figure_customers_paid"})
        EXPECT_EQ(toInt(db->cursor()
                            .execute("SELECT COUNT(*) FROM sqlite_master WHERE name = ?",
                                     {std::string(name)})
                            .fetchone()
                            ->at(0)),
                  1)
            << name;
    EXPECT_THAT(db->check_figures(), ::testing::IsEmpty());
    db->create_document(1, {{"Item", 1, 5, 5}}, 0, 0);
    DocumentSearch alice;
    alice.text = "alice";
    EXPECT_EQ(db->countDocuments(alice), 2);
}

} // namespace
} // namespace corvanta
