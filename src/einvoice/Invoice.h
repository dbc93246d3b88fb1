#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::einvoice {

// Money in whole cents: the totals of an electronic invoice must add up exactly, which
// binary fractions do not.
using Cents = std::int64_t;

// "12.30", "-0.05".
std::string centsText(Cents amount);

// The VAT category codes this program writes.
inline constexpr const char* standardRated = "S";
inline constexpr const char* zeroRated = "Z";
inline constexpr const char* exemptFromVat = "E";

// An electronic invoice as both syntaxes write it, made by InvoiceComposer from a stored
// document: every text in its final form, every amount in cents. The comments name the
// business terms of EN 16931 that each field carries.
struct Invoice {
    struct Party {
        std::string name;               // BT-27 / BT-44
        std::string vat_id;             // BT-31 / BT-48, with its country prefix
        std::string electronic_address; // BT-34 / BT-49, an e-mail address (scheme "EM")
        std::string street;             // BT-35 / BT-50
        std::string city;               // BT-37 / BT-52
        std::string post_code;          // BT-38 / BT-53
        std::string country;            // BT-40 / BT-55
        std::string contact_name;       // BT-41 / BT-56
        std::string phone;              // BT-42 / BT-57
        std::string email;              // BT-43 / BT-58
    };
    struct Line {
        std::string id;       // BT-126
        std::string name;     // BT-153
        std::string quantity; // BT-129, a decimal text
        std::string unit;     // BT-130
        std::string price;    // BT-146, a decimal text, never negative
        Cents amount = 0;     // BT-131
        std::string category; // BT-151
        std::string rate;     // BT-152, "16.00"
    };
    // A document-level allowance (the discount) or charge (a negative discount).
    struct AllowanceCharge {
        bool charge = false;
        Cents amount = 0;     // BT-92 / BT-99
        std::string category; // BT-95 / BT-102
        std::string rate;     // BT-96 / BT-103
        std::string reason;   // BT-97 / BT-104
    };
    struct TaxBreakdown {
        std::string category;         // BT-118
        std::string rate;             // BT-119
        Cents basis = 0;              // BT-116
        Cents tax = 0;                // BT-117
        std::string exemption_reason; // BT-120
    };
    struct PaymentAccount {
        std::string account_id; // BT-84: the IBAN or the account number
        bool iban = false;
        std::string bic;        // BT-86
        std::string means_text; // BT-82: the bank's name
    };

    std::string customization_id;          // BT-24
    std::string profile_id;                // BT-23 (UBL only)
    bool credit_note = false;              // BT-3: 381 when set, 380 otherwise
    std::string number;                    // BT-1
    std::string issue_date;                // BT-2, YYYY-MM-DD
    std::string due_date;                  // BT-9, YYYY-MM-DD, may be empty
    std::string currency;                  // BT-5
    std::string buyer_reference;           // BT-10, may be empty
    std::string payment_terms;             // BT-20, may be empty
    std::string preceding_number;          // BT-25, for a credit note
    std::string preceding_date;            // BT-26, may be empty
    std::string payment_reference;         // BT-83
    std::optional<PaymentAccount> account; // BG-16/BG-17, with payment means code 30 (BT-81)
    Party seller;
    Party buyer;
    std::vector<Line> lines;
    std::vector<AllowanceCharge> allowances_charges;
    std::vector<TaxBreakdown> taxes;

    Cents line_total = 0;      // BT-106
    Cents allowance_total = 0; // BT-107
    Cents charge_total = 0;    // BT-108
    Cents tax_exclusive = 0;   // BT-109
    Cents tax_total = 0;       // BT-110
    Cents tax_inclusive = 0;   // BT-112
    Cents paid = 0;            // BT-113
    Cents rounding = 0;        // BT-114
    Cents payable = 0;         // BT-115
};

} // namespace corvanta::einvoice
