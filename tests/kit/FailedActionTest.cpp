/*
 * Checks that a throwing action is turned into a false result and one line on stderr, made of the
 * lead, a colon and the exception's text.
 */
#include "kit/FailedAction.h"

#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvanta {
namespace {

TEST(FailedAction, IsReportedWithItsLeadAndEndsOnlyTheAction) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(runReportingFailure("Failed to delete customer",
                                     [] { throw std::runtime_error("no such table: customers"); }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to delete customer: no such table: customers\n");
}

// ProcessExit must reach the caller: if it were caught and reported like other failures, a
// requested exit would be lost.
TEST(FailedAction, CompletedActionsAndProcessExitsPassThrough) {
    EXPECT_TRUE(runReportingFailure("lead", [] {}));
    EXPECT_THROW(runReportingFailure("lead", [] { throw testing::ProcessExit{0}; }),
                 testing::ProcessExit);
}

} // namespace
} // namespace corvanta
