// The data folder and the database file hold the customers' data: where the program creates
// them, only their owner may read them; what exists already keeps its permissions.
#ifndef _WIN32

#include "database/DataDirectory.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"

#include "support/CaptureStdout.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::modeOf;

struct Creator {
    const char* name;
    // creates the data folder `home`/Corvanta and whatever else it makes
    std::function<void(const fs::path& home)> create;
    bool makesDatabase;
};

const Creator creators[] = {
    {"InstalledDataDirectory",
     [](const fs::path& home) {
         prepareDataDirectory(
             {platform::Os::Other, std::nullopt, home, home, RunKind::Installed, {}});
     },
     false},
    {"StoreSetUp", [](const fs::path& home) { StoreContext::setUp(home / "Corvanta"); }, false},
    {"StoreConnection",
     [](const fs::path& home) { DatabaseManager(home / "Corvanta" / "Corvanta.db").close(); },
     true},
};

class OwnerOnly : public ::testing::TestWithParam<Creator> {
protected:
    testing::TempDir tmp;
    fs::path home = tmp / "profile";
    fs::path folder = home / "Corvanta";

    void create() const {
        testing::CaptureStdout quiet;
        GetParam().create(home);
    }
};

TEST_P(OwnerOnly, WhatItCreatesIsTheOwners) {
    create();

    EXPECT_EQ(modeOf(folder), "0700");
    EXPECT_EQ(modeOf(home), "0700") << "a missing parent too";
    if (GetParam().makesDatabase) {
        EXPECT_EQ(modeOf(folder / "Corvanta.db"), "0600");
    }
}

TEST_P(OwnerOnly, WhatExistsKeepsItsPermissions) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(folder / "Corvanta.db").close(); // empty: a new database to SQLite
    fs::permissions(folder / "Corvanta.db", fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::others_read);

    create();

    EXPECT_EQ(modeOf(folder), "0755");
    EXPECT_EQ(modeOf(folder / "Corvanta.db"), "0644");
}

INSTANTIATE_TEST_SUITE_P(Creators, OwnerOnly, ::testing::ValuesIn(creators),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvanta

#endif
