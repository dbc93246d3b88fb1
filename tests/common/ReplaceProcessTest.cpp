#include "common/Platform.h"

#include <gtest/gtest.h>

#include <iostream>
#include <system_error>

namespace corvanta {
namespace {

#ifndef _WIN32
// The new program runs in this process's place: what it prints and the status it ends with
// are the process's own, and nothing after the call runs.
TEST(ReplaceProcessDeathTest, RunsTheProgramInThisProcessesPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::cerr << "before ";
            platform::replaceProcess("/bin/sh", {"sh", "-c", "echo started again >&2; exit 7"});
        },
        ::testing::ExitedWithCode(7), "before started again");
}
#endif

TEST(ReplaceProcess, AProgramThatCannotStartThrowsAndThisProcessGoesOn) {
    EXPECT_THROW(platform::replaceProcess("/no/such/corvanta", {"corvanta"}), std::system_error);
}

} // namespace
} // namespace corvanta
