/*
 * Checks the guard around event delivery: a standard exception is printed to stderr and becomes
 * false, a plain result comes back unchanged, and a ProcessExit travels on to the caller.
 */
#include "app/CorvantaApplication.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvanta {
namespace {

TEST(CorvantaApplicationTest, AFailingHandlerIsReportedAndTheProgramCarriesOn) {
    ::testing::internal::CaptureStderr();
    bool handled = CorvantaApplication::deliverGuarded(
        []() -> bool { throw std::runtime_error("database is locked"); });
    EXPECT_FALSE(handled);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Exception in event handler: database is locked\n");
}

TEST(CorvantaApplicationTest, DeliveryResultsAndProcessExitsPassThrough) {
    EXPECT_TRUE(CorvantaApplication::deliverGuarded([] { return true; }));
    EXPECT_FALSE(CorvantaApplication::deliverGuarded([] { return false; }));
    // ProcessExit stands in for ending the process, so the guard must not swallow it as it does a
    // runtime_error.
    EXPECT_THROW(
        CorvantaApplication::deliverGuarded([]() -> bool { throw testing::ProcessExit{0}; }),
        testing::ProcessExit);
}

} // namespace
} // namespace corvanta
