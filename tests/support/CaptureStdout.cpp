#include "support/CaptureStdout.h"

#include <iostream>

namespace corvanta::testing {

CaptureStdout::CaptureStdout()
    : previous_(std::cout.rdbuf(buffer_.rdbuf())) {}

CaptureStdout::~CaptureStdout() {
    std::cout.rdbuf(previous_);
}

std::vector<std::string> CaptureStdout::lines() const {
    std::vector<std::string> result;
    std::istringstream in(buffer_.str());
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace corvanta::testing
