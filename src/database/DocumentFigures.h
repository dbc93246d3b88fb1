#pragma once

#include "database/FigureAmount.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

// What one stored document adds to the dashboard's and the reports page's figures, as the
// one rule of DatabaseManagerSummaries.cpp decides it. Only invoices count in the money
// figures; a quotation no invoice was made from counts as an open quotation.
struct DocumentFigures {
    // Counted among the invoices: in the totals per status, the day and the customer.
    bool invoice = false;
    std::string status;             // as stored; NULL reads as empty
    std::optional<std::string> day; // date_created as stored
    std::optional<std::int64_t> customer;
    FigureAmount total;      // the payment-status breakdown's sum for its status
    FigureAmount revenue;    // total revenue and the day's sales
    bool paid = false;       // counted in the customer's number of paid invoices
    FigureAmount paidAmount; // monthly sales and the customer's paid total
    bool open = false;       // awaiting payment: pending and outstanding count
    FigureAmount outstanding;
    // What it still owes in cents, counted by the day its lateness counts from (none when it
    // owes nothing): the aging bands.
    std::optional<std::string> owingBasis;
    std::int64_t owingCents = 0;

    bool openQuotation = false;
    FigureAmount quoted;
};

// The figures of the documents an operation may move, read before its statements run; see
// DatabaseManager::figuresBefore.
struct FigureChange {
    std::int64_t unaccounted = 0;
    std::vector<std::pair<std::int64_t, std::optional<DocumentFigures>>> documents;
};

} // namespace corvanta
