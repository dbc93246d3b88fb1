#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvanta {

// What the lists search for and how they are ordered. The sort keys are the only orders the
// store offers: each maps to an indexed column, with the id as the tie-break so that pages
// of one result never overlap.
//
// Text matches ignore letter case for A-Z only, as SQLite's LIKE does: other letters (É, Ж)
// match only as typed. '%', '_' and '\' in the text are matched as themselves.

enum class SortDirection { Ascending, Descending };

enum class CustomerSort { Added, Name, Phone, Email, Address };

struct CustomerSearch {
    std::string text; // found in the name, phone, e-mail or address; empty: every customer
    CustomerSort sort = CustomerSort::Added;
    SortDirection direction = SortDirection::Ascending;
};

enum class ProductSort { Added, Name, Description, Price };

struct ProductSearch {
    std::string text; // found in the name or description
    ProductSort sort = ProductSort::Added;
    SortDirection direction = SortDirection::Ascending;
};

enum class DocumentSort { Added, Number, Type, Date, Customer, Amount, Status };

// Documents whose customer is gone are never found, as in the saved documents list.
struct DocumentSearch {
    // Matched against the number, the customer's name and the total written with two
    // decimals ("-1234.50"): one or two characters find those that begin with them, three
    // or more find them anywhere.
    std::string text;
    std::optional<std::string> documentType; // exactly this type
    std::optional<std::string> status;       // exactly this status
    std::optional<std::string> dateFrom;     // YYYY-MM-DD, inclusive
    std::optional<std::string> dateTo;       // YYYY-MM-DD, inclusive
    DocumentSort sort = DocumentSort::Added;
    SortDirection direction = SortDirection::Descending;

    bool operator==(const DocumentSearch&) const = default;
};

// One page of a result: which rows, counted from 0 in the search's order.
struct RowRange {
    std::int64_t offset = 0;
    std::int64_t limit = 100;
};

} // namespace corvanta
