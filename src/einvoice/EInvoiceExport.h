#pragma once

#include "database/EInvoiceSource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {
class DatabaseManager;
}

namespace corvanta::einvoice {

// The two syntaxes of EN 16931: UN/CEFACT CII (the EN 16931 profile of Factur-X, or an
// XRechnung when a buyer reference is given) and OASIS UBL 2.1 (Peppol BIS Billing 3.0).
enum class Syntax { Cii, Ubl };

// How a document with a tax rate of 0 is declared.
enum class ZeroRate { ZeroRated, Exempt };

// The invoice a credit note corrects.
struct CreditedInvoice {
    std::string invoice_number;
    std::string invoice_date; // YYYY-MM-DD, may be empty
};

struct ExportOptions {
    Syntax syntax = Syntax::Cii;
    // The buyer's own reference (a Leitweg-ID for German public buyers).
    std::string buyer_reference;
    std::optional<std::string> due_date; // YYYY-MM-DD
    std::string payment_terms;
    ZeroRate zero_rate = ZeroRate::ZeroRated;
    std::string exemption_reason; // required with ZeroRate::Exempt
    // Writes the document as a credit note (type 381) for that invoice.
    std::optional<CreditedInvoice> credit_note;
    // What was paid so far; without it a "Paid" document counts as paid in full and any
    // other as not paid at all.
    std::optional<double> paid_amount;
};

// What has to be filled in before an e-invoice can be made.
enum class Field {
    Document,
    DocumentType,
    IssueDate,
    Items,
    ItemName,
    ItemUnit,
    TaxRate,
    Total,
    SellerName,
    SellerTaxNumber,
    SellerCountry,
    SellerCity,
    SellerPostCode,
    SellerPhone,
    SellerEmail,
    CurrencyCode,
    BankAccount,
    Buyer,
    BuyerName,
    BuyerCountry,
    BuyerCity,
    BuyerPostCode,
    BuyerEmail,
    BuyerTaxPin,
    ExemptionReason,
    CreditedInvoice,
    DueDate,
    PaidAmount,
};

struct Problem {
    Field field;
    std::string message; // in the shop owner's words, naming where to fill it in
    bool operator==(const Problem&) const = default;
};

// The file's bytes, or why there are none.
struct EInvoiceResult {
    std::string xml;
    std::vector<Problem> problems;

    bool ok() const { return problems.empty(); }
    // Every problem's message, one a line.
    std::string message() const;
};

// Turns a customer's stored tax PIN token into its text; throws when it cannot.
using PinReader = std::function<std::string(const std::string& token)>;

// The e-invoice of a document read by the store's get_einvoice_source.
EInvoiceResult makeEInvoice(const EInvoiceSource& source, const ExportOptions& options,
                            const PinReader& readPin);
// The e-invoice of the stored document with that id. Throws the store's DatabaseError.
EInvoiceResult makeEInvoice(DatabaseManager& store, std::int64_t document_id,
                            const ExportOptions& options);
// The CII bytes of a stored document, as a Factur-X PDF carries them ("factur-x.xml"),
// whatever syntax the options name; or the reasons they cannot be made.
EInvoiceResult facturXInvoice(DatabaseManager& store, std::int64_t document_id,
                              ExportOptions options = {});
// Makes the e-invoice and, only when it could be made, writes it to `path` whole (a file
// already there is replaced only by a complete one). Throws std::runtime_error when the
// file cannot be written.
EInvoiceResult exportEInvoice(DatabaseManager& store, std::int64_t document_id,
                              const ExportOptions& options, const std::filesystem::path& path);

} // namespace corvanta::einvoice
