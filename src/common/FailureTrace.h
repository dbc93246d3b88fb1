#pragma once

#include <exception>
#include <iosfwd>
#include <string_view>

namespace corvanta {

// Writes the trace that follows a failure's own line: "Exception in {operation}: {type}:
// {message}". C++ exceptions carry no stack, so the type and the message are the trace.
void printFailureTrace(std::ostream& out, std::string_view operation, const std::exception& e);

} // namespace corvanta
