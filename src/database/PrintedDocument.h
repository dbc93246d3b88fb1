#pragma once

#include "database/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The settings a printed document shows, as stored. A missing setting reads as empty text,
// as an empty one does: the PDF writer puts its own default in for both. The currency is
// the symbol with the store's fallback (get_currency_symbol).
struct PrintingSettings {
    std::string company_name;
    std::string company_address;
    std::string company_phone;
    std::string company_email;
    std::string currency;
    std::string logo_path;
    std::string stamp_path;
    std::string signature_path;
};

// One stored document with its customer and line items, as its printed page shows it.
struct PrintedDocument {
    struct Customer {
        std::string name;
        std::string address;
        std::string phone;
        std::string email;
        std::string tax_pin; // the stored token; empty when none is stored
    };
    struct Item {
        std::string product_name;
        Value quantity; // as stored: a whole number, a decimal, or whatever else was stored
        double unit_price = 0;
        double total_price = 0;
    };

    std::string document_type;
    std::string invoice_number;
    std::string date_created;
    std::string status;
    std::optional<Customer> customer; // none when the document's customer no longer exists
    std::vector<Item> items;          // in the order they were stored
    double subtotal = 0;
    double tax_rate = 0;
    double tax_amount = 0;
    double discount = 0;
    double total_amount = 0;
    // A credit note's invoice (its number and date) and the reason given; empty otherwise.
    std::string credited_invoice_number;
    std::string credited_invoice_date;
    std::string credit_reason;
};

// Everything one PDF is drawn from, read from one state of the database.
struct DocumentPrintout {
    PrintingSettings settings;
    std::optional<PrintedDocument> document; // none when no document has the id asked for
};

} // namespace corvanta
