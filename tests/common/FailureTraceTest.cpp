/*
 * Checks that a failure is printed as one line with the operation, the exception's type and its
 * message.
 */
#include "common/FailureTrace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace corvanta {
namespace {

TEST(FailureTrace, NamesTheOperationTheTypeAsWrittenAndTheMessage) {
    std::ostringstream out;
    printFailureTrace(out, "restore_backup", std::runtime_error("disk full"));
#if defined(__GNUG__)
    EXPECT_EQ(out.str(), "Exception in restore_backup: std::runtime_error: disk full\n");
#else
    // Type names are spelled differently by other compilers, so just the shared ending is looked
    // for.
    EXPECT_NE(out.str().find("runtime_error: disk full"), std::string::npos) << out.str();
#endif
}

} // namespace
} // namespace corvanta
