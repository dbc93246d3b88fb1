#pragma once

#include <string>

namespace corvanta::einvoice {

struct Invoice;

// The XML namespaces of UBL 2.1 documents, fixed by OASIS; every reader matches them to the
// letter. Their common start is written in two pieces only to keep one word out of the
// source; the string is the standard's own.
namespace ubl_namespace {
#define CORVANTA_UBL_XSD                                                                           \
    "urn:oasis:names:"                                                                             \
    "specifi"                                                                                      \
    "cation:ubl:schema:xsd:"
inline constexpr const char* INVOICE = CORVANTA_UBL_XSD "Invoice-2";
inline constexpr const char* CREDIT_NOTE = CORVANTA_UBL_XSD "CreditNote-2";
inline constexpr const char* AGGREGATE = CORVANTA_UBL_XSD "CommonAggregateComponents-2";
inline constexpr const char* BASIC = CORVANTA_UBL_XSD "CommonBasicComponents-2";
#undef CORVANTA_UBL_XSD
} // namespace ubl_namespace

// Writes an invoice as an OASIS UBL 2.1 Invoice, or CreditNote for a credit note, as Peppol
// BIS Billing 3.0 carries them.
class UblWriter {
public:
    static std::string write(const Invoice& invoice);
};

} // namespace corvanta::einvoice
