#pragma once

#include "einvoice/EInvoiceExport.h"
#include "einvoice/Invoice.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta::einvoice {

// Makes the invoice both writers write out of a stored document, the seller's settings and
// the export's options, and finds whatever the standard requires that is missing. The
// amounts are the store's, in cents: the lines add up to the stored subtotal, and the tax,
// the discount and the total are the stored ones, so the file says what the printed
// document says.
class InvoiceComposer {
public:
    InvoiceComposer(const EInvoiceSource& source, const ExportOptions& options,
                    const PinReader& readPin);

    // The invoice, or none when problems() is not empty.
    std::optional<Invoice> compose();
    const std::vector<Problem>& problems() const { return problems_; }

private:
    using Document = EInvoiceSource::Document;

    void problem(Field field, std::string message);
    bool xrechnung() const;
    void composeHeading(const Document& doc, Invoice& invoice);
    void composeSeller(Invoice& invoice);
    void composeBuyer(const Document& doc, Invoice& invoice);
    void composeLines(const Document& doc, Invoice& invoice);
    void composeTaxes(const Document& doc, Invoice& invoice);
    void composeTotals(const Document& doc, Invoice& invoice);
    void composePayment(Invoice& invoice);

    const EInvoiceSource& source_;
    const ExportOptions& options_;
    const PinReader& readPin_;
    std::vector<Problem> problems_;
    std::string category_; // the lines' VAT category
    std::string rate_;     // the lines' VAT rate
};

} // namespace corvanta::einvoice
