/*
 * Checks that a folder's lock has one holder at a time, within one process and between two, and is
 * free again after release or the holder's death.
 */
#include "common/InstanceLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace corvanta {
namespace {

TEST(InstanceLock, IsFreeAgainOnceReleased) {
    testing::TempDir dir;
    {
        auto first = InstanceLock::take(dir.path());
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(InstanceLock::take(dir.path()).has_value()) << "held, also in this process";
    }
    EXPECT_TRUE(InstanceLock::take(dir.path()).has_value());
}

#ifndef _WIN32
// Another process holds the lock until it is killed the hard way; then the lock is free.
TEST(InstanceLock, IsHeldByAnotherProcessUntilItIsKilled) {
    testing::TempDir dir;
    // The child reports through this pipe after trying the lock, so the parent's read waits until
    // the lock is settled.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        auto lock = InstanceLock::take(dir.path());
        const char held = lock ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1)
            _exit(2);
        // The child stays here holding the lock, so no destructor releases it and only its death
        // can.
        for (;;)
            pause();
    }
    ASSERT_GT(holder, 0);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(held, 'y');

    EXPECT_FALSE(InstanceLock::take(dir.path()).has_value());

    kill(holder, SIGKILL);
    int status = 0;
    // Waiting for the child ensures it has ended before the lock is tried again.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(InstanceLock::take(dir.path()).has_value());
}
#endif

} // namespace
} // namespace corvanta
