/*
 * Parses the test flags, prepares the process, then runs the tests.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    corvanta::testing::prepareTestProcess();
    return RUN_ALL_TESTS();
}
