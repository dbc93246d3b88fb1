#pragma once

#include <functional>

namespace corvanta {

// The one policy for a user action that fails with a std::exception: the action ends, the
// failure goes to standard error as "{lead}: {message}" and the window carries on, where Qt
// would end the process. Anything else, such as the process ending, passes through.
// Returns whether the action ran to its end.
bool runReportingFailure(const char* lead, const std::function<void()>& action);

} // namespace corvanta
