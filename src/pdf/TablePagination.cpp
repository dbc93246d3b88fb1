#include "pdf/TablePagination.h"

#include <algorithm>
#include <cmath>

namespace corvanta {

namespace {

// total_y lies 40 below row_y; the grand total line 15 below that, or 30 with a discount
// line; its baseline 22 lower still.
constexpr double kTotalsDrop = 40 + 15 + 22;
constexpr double kDiscountLineDrop = 15;

} // namespace

double TablePagination::grandTotalBaseline(double rowY, bool discountLine) {
    return rowY - kTotalsDrop - (discountLine ? kDiscountLineDrop : 0);
}

std::size_t TablePagination::rowsDownTo(double tableY, double lowestEdge) {
    const double firstEdge = tableY - kFirstRowDrop;
    if (firstEdge < lowestEdge)
        return 0;
    return static_cast<std::size_t>(std::floor((firstEdge - lowestEdge) / kRowHeight)) + 1;
}

std::size_t TablePagination::rowsBeforeTotals(double tableY, double totalLimit, bool discountLine) {
    const double room = grandTotalBaseline(tableY - kFirstRowDrop, discountLine) - totalLimit;
    return room < 0 ? 0 : static_cast<std::size_t>(std::floor(room / kRowHeight));
}

std::vector<std::size_t> TablePagination::rowsPerPage(std::size_t rows, double firstTableY,
                                                      bool discountLine) {
    if (rows <= rowsBeforeTotals(firstTableY, kSinglePageTotalLimit, discountLine))
        return {rows};

    std::vector<std::size_t> pages;
    std::size_t remaining = rows;
    double tableY = firstTableY;
    while (remaining > rowsBeforeTotals(tableY, kLastPageTotalLimit, discountLine)) {
        // At least one row goes on to the next page, so that the last page's totals never
        // stand under a header band without rows.
        const std::size_t here = std::min(rowsDownTo(tableY, kLowestRowEdge), remaining - 1);
        pages.push_back(here);
        remaining -= here;
        tableY = kContinuationTableY;
    }
    pages.push_back(remaining);
    return pages;
}

} // namespace corvanta
