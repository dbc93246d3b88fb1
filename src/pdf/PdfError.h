#pragma once

#include <stdexcept>

namespace corvanta {

// A document that cannot be drawn or written as a PDF.
class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace corvanta
