#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanta {

// The rows the CSV exports read and the imports write.

// One document with its customer's name (empty when the customer is gone) and its sums.
struct ExportedDocument {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string document_type;
    std::string date_created;
    std::string customer_name;
    std::string status;
    double subtotal = 0;
    double tax_rate = 0;
    double tax_amount = 0;
    double discount = 0;
    double total_amount = 0;
    bool operator==(const ExportedDocument&) const = default;
};

// One line item with its document's number.
struct ExportedLineItem {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string product_name;
    double quantity = 0;
    double unit_price = 0;
    double total_price = 0;
    bool operator==(const ExportedLineItem&) const = default;
};

// A customer as typed or imported: the tax PIN in plain text, sealed by the store.
struct NewCustomer {
    std::string name;
    std::string phone;
    std::string email;
    std::string address;
    std::optional<std::string> tax_pin;
    bool operator==(const NewCustomer&) const = default;
};

struct NewProduct {
    std::string name;
    std::string description;
    double price = 0;
    bool operator==(const NewProduct&) const = default;
};

} // namespace corvanta
