/*
 * Swaps a stream's buffer for one in memory and puts the old one back on destruction.
 */
#include "support/CaptureStdout.h"

#include <iostream>

namespace corvanta::testing {

CaptureStream::CaptureStream(std::ostream& stream)
    : stream_(stream)
    , previous_(stream.rdbuf(buffer_.rdbuf())) {}

CaptureStream::~CaptureStream() {
    stream_.rdbuf(previous_);
}

std::vector<std::string> CaptureStream::lines() const {
    std::vector<std::string> result;
    std::istringstream in(buffer_.str());
    // getline yields no extra empty line after a final line break.
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

CaptureStdout::CaptureStdout()
    : CaptureStream(std::cout) {}

CaptureStderr::CaptureStderr()
    : CaptureStream(std::cerr) {}

} // namespace corvanta::testing
