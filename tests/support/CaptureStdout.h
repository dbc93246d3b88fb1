#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace corvanta::testing {

// Captures what is written to std::cout while the object lives.
class CaptureStdout {
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    std::string text() const { return buffer_.str(); }
    // The captured text split into lines, without their line breaks.
    std::vector<std::string> lines() const;

private:
    std::ostringstream buffer_;
    std::streambuf* previous_;
};

} // namespace corvanta::testing
