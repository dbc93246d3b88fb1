#pragma once

#include "database/Value.h"

#include <string>
#include <vector>

namespace corvanta {

// One stored document as the PDF shows it, read straight from the store's tables.
struct PrintedDocument {
    struct Customer {
        std::string name;
        std::string address;
        std::string phone;
        std::string email;
        std::string tax_pin; // decrypted; empty when none is stored
    };
    struct Item {
        std::string product_name;
        Value quantity; // as stored: printed whole or as a decimal
        double unit_price = 0;
        double total_price = 0;
    };

    std::string document_type;
    std::string invoice_number;
    std::string date_created;
    std::string status;
    Customer customer;
    std::vector<Item> items;
    double subtotal = 0;
    double tax_rate = 0;
    double tax_amount = 0;
    double discount = 0;
    double total_amount = 0;
};

} // namespace corvanta
