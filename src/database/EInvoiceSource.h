#pragma once

#include "database/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The settings keys of the seller's details that an electronic invoice carries beyond those
// the PDF prints (company_name, company_address, company_phone, company_email).
namespace einvoice_keys {
inline constexpr const char* taxNumber = "company_tax_number";
inline constexpr const char* street = "company_street";
inline constexpr const char* city = "company_city";
inline constexpr const char* postCode = "company_post_code";
inline constexpr const char* country = "company_country";
inline constexpr const char* currencyCode = "currency_code";
inline constexpr const char* iban = "bank_iban";
inline constexpr const char* bic = "bank_bic";
inline constexpr const char* accountNumber = "bank_account_number";
inline constexpr const char* bankName = "bank_name";
} // namespace einvoice_keys

// What the seller's country and currency are when the settings do not say.
inline constexpr const char* defaultCountryCode = "KE";
inline constexpr const char* defaultCurrencyCode = "KES";

// The seller as the settings describe it; a missing setting reads as empty text, except the
// country and the currency code, which read as their defaults.
struct SellerDetails {
    std::string name;
    std::string tax_number; // VAT identifier or tax registration number (a KRA PIN)
    std::string address;    // the one-line address the PDF prints
    PostalAddress postal;
    std::string phone;
    std::string email;
    std::string currency_code; // ISO 4217
    std::string iban;
    std::string bic;
    std::string account_number;
    std::string bank_name;
    bool operator==(const SellerDetails&) const = default;
};

// One stored document with everything its electronic invoice is made of, read from one
// state of the database.
struct EInvoiceSource {
    struct Buyer {
        std::int64_t id = 0;
        std::string name;
        std::string phone;
        std::string email;
        std::string address; // the one-line address
        std::string tax_pin; // the stored token; empty when none is stored
        PostalAddress postal;
        bool operator==(const Buyer&) const = default;
    };
    struct Item {
        std::string product_name;
        double quantity = 0;
        double unit_price = 0;
        double total_price = 0;
        std::string unit = defaultUnitCode;
        bool operator==(const Item&) const = default;
    };
    // The document this one was made from, when it still exists.
    struct Link {
        std::string invoice_number;
        std::string document_type;
        std::string date_created;
        bool operator==(const Link&) const = default;
    };
    struct Document {
        std::int64_t id = 0;
        std::string document_type;
        std::string invoice_number;
        std::string date_created; // YYYY-MM-DD
        std::string status;
        std::optional<Buyer> buyer; // none when the customer no longer exists
        std::vector<Item> items;    // in the order they were stored
        double subtotal = 0;
        double tax_rate = 0;
        double tax_amount = 0;
        double discount = 0;
        double total_amount = 0;
        std::optional<Link> linked_from;
        bool operator==(const Document&) const = default;
    };

    SellerDetails seller;
    std::optional<Document> document; // none when no document has the id asked for
};

} // namespace corvanta
