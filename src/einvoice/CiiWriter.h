#pragma once

#include <string>

namespace corvanta::einvoice {

struct Invoice;

// Writes an invoice as a UN/CEFACT Cross Industry Invoice (D16B), the syntax of Factur-X,
// ZUGFeRD and XRechnung.
class CiiWriter {
public:
    static std::string write(const Invoice& invoice);
};

} // namespace corvanta::einvoice
