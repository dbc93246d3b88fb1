#pragma once

#include <string>

namespace corvanta::einvoice {

struct Invoice;

// Writes an invoice as an OASIS UBL 2.1 Invoice, or CreditNote for a credit note, as Peppol
// BIS Billing 3.0 carries them.
class UblWriter {
public:
    static std::string write(const Invoice& invoice);
};

} // namespace corvanta::einvoice
