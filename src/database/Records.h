#pragma once

#include "database/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The rows the store hands out, one struct per kind, fields in the order the operation
// selects its columns. Text columns that may hold NULL read as empty text unless NULL means
// something of its own; real columns read NULL as 0, as every sum of the figures does.

// A postal address in parts, as electronic invoices carry it; every part may be empty.
struct PostalAddress {
    std::string street;
    std::string city;
    std::string post_code;
    std::string country; // ISO 3166-1 alpha-2 code, such as "KE"
    bool operator==(const PostalAddress&) const = default;
};

// The unit of measure a product or item row has when none was chosen: "C62", one piece.
inline constexpr const char* defaultUnitCode = "C62";
// A stored unit, or the default for a row written before units were kept (NULL or empty).
std::string unitOrDefault(const Value& stored);

struct Customer {
    std::int64_t id = 0;
    std::string name;
    std::string phone;
    std::string email;
    std::string address;
    std::optional<std::string> tax_pin; // the stored token; NULL when none was given
    std::string created_at;             // UTC "YYYY-MM-DD HH:MM:SS"
    PostalAddress postal;               // beside the one-line address the PDF prints
    bool operator==(const Customer&) const = default;
};

struct Product {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    double price = 0;
    std::string created_at;
    std::string unit = defaultUnitCode; // a UN/ECE Recommendation 20 code
    bool operator==(const Product&) const = default;
};

// The columns a customer or product is read from, in the order customerFrom and
// productFrom take them, for every query that lists them.
inline constexpr const char* CUSTOMER_COLUMNS =
    "id, name, phone, email, address, tax_pin, created_at, street, city, post_code, country";
inline constexpr const char* PRODUCT_COLUMNS = "id, name, description, price, created_at, unit";
Customer customerFrom(const Row& r);
Product productFrom(const Row& r);

// A customer as a customer box lists it.
struct CustomerChoice {
    std::int64_t id = 0;
    std::string name;
    std::string phone;
    bool operator==(const CustomerChoice&) const = default;
};

// A quotation or unpaid invoice that a new document may link to.
struct DocumentCandidate {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string date_created;
    double total_amount = 0;
    bool operator==(const DocumentCandidate&) const = default;
};

struct LinkedDocument {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string document_type;
    double total_amount = 0;
    std::string status;
    bool operator==(const LinkedDocument&) const = default;
};

// A document of any type with its customer's name.
struct ListedDocument {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string document_type;
    std::string date_created;
    std::string customer_name;
    double total_amount = 0;
    std::string status;
    bool operator==(const ListedDocument&) const = default;
};

// The columns a listed document is read from, for documents aliased `i` joined to their
// customer `c`, in the order listedDocumentFrom takes them.
inline constexpr const char* LISTED_DOCUMENT_COLUMNS =
    "i.id, i.invoice_number, i.document_type, i.date_created, c.name, i.total_amount, i.status";
ListedDocument listedDocumentFrom(const Row& r);

// A document of a type asked for, with its customer's name.
struct TypedDocument {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string date_created;
    std::string customer_name;
    double total_amount = 0;
    std::string status;
    bool operator==(const TypedDocument&) const = default;
};

// One of the latest documents, as the dashboard lists them.
struct RecentDocument {
    std::string invoice_number;
    std::string date_created;
    std::string customer_name;
    std::string status;
    double total_amount = 0;
    bool operator==(const RecentDocument&) const = default;
};

struct LineItem {
    std::int64_t id = 0;
    std::int64_t invoice_id = 0;
    std::string product_name;
    double quantity = 0; // whole quantities are stored as integers, others as reals
    double unit_price = 0;
    double total_price = 0;
    bool operator==(const LineItem&) const = default;
};

// Every column of a table as stored, for the debug listing: the column order is the table's
// own, which differs between a freshly created and an upgraded database.
struct RawTable {
    std::vector<std::string> columns;
    std::vector<Row> rows;

    // The position of the named column; throws std::out_of_range when there is none.
    std::size_t column(const std::string& name) const;
};

// Credit notes (DatabaseManagerCredits.cpp)

// One line of an invoice with what no credit note has taken of it yet.
struct CreditableLine {
    std::string product_name;
    double remaining_qty = 0;
    double unit_price = 0;
    bool operator==(const CreditableLine&) const = default;
};

// An invoice a credit note may be made from: one with something left to credit.
struct CreditableInvoice {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string date_created;
    double balance = 0; // its total less its credit notes
    bool operator==(const CreditableInvoice&) const = default;
};

} // namespace corvanta

namespace corvanta {

// Quotations no invoice was made from yet (the reports page's "Open quotations").
struct OpenQuotations {
    std::int64_t count = 0;
    double total = 0; // rounded to cents
    bool operator==(const OpenQuotations&) const = default;
};

} // namespace corvanta
