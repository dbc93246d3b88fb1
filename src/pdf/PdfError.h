#pragma once

#include <stdexcept>
#include <string>

namespace corvanta {

// A failure reported by libharu, with its error and detail codes.
class PdfError : public std::runtime_error {
public:
    PdfError(const std::string& message, unsigned long code, unsigned long detail)
        : std::runtime_error(message)
        , code_(code)
        , detail_(detail) {}
    unsigned long code() const { return code_; }
    unsigned long detail() const { return detail_; }

private:
    unsigned long code_;
    unsigned long detail_;
};

} // namespace corvanta
