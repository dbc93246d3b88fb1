/*
 * Runs an action and turns a std::exception, derived types included, into a line on standard error
 * and a false return.
 */
#include "kit/FailedAction.h"

#include <exception>
#include <iostream>

namespace corvanta {

bool runReportingFailure(const char* lead, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        std::cerr << lead << ": " << e.what() << std::endl;
        return false;
    }
}

} // namespace corvanta
