// Runs in a process of its own whose store was never set up: nothing in the store looks the
// data directory up by itself.

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvanta {
namespace {

TEST(UnsetStoreContext, RefusesInsteadOfReadingTheEnvironment) {
    EXPECT_THROW(StoreContext::get(), std::logic_error);
    EXPECT_THROW(APP_DIR(), std::logic_error);
    EXPECT_THROW(DatabaseManager(), std::logic_error);
}

} // namespace
} // namespace corvanta
