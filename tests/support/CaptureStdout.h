#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace corvanta::testing {

// Captures what is written to a standard stream while the object lives.
class CaptureStream {
public:
    explicit CaptureStream(std::ostream& stream);
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    std::string text() const { return buffer_.str(); }
    // The captured text split into lines, without their line breaks.
    std::vector<std::string> lines() const;

private:
    std::ostream& stream_;
    std::ostringstream buffer_;
    std::streambuf* previous_;
};

// What the program prints: its log lines.
class CaptureStdout : public CaptureStream {
public:
    CaptureStdout();
};

// What it reports on standard error: failure traces, kept out of the test log.
class CaptureStderr : public CaptureStream {
public:
    CaptureStderr();
};

} // namespace corvanta::testing
