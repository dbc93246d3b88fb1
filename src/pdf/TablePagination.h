#pragma once

#include <cstddef>
#include <vector>

namespace corvanta {

// Decides how the item rows of one document are spread over pages.
//
// A document whose grand total line still stands at or above the stamp's lower edge stays
// on one page, laid out exactly as the single-page design. A longer one continues on more
// pages: every page but the last fills its rows down to a bottom limit above the footer,
// each continuation page repeats the header band near the top, and the last page keeps
// enough room under its rows for the whole totals block above the signature and stamp zone.
// At least one row always goes with the totals, so they never stand under a bare band.
class TablePagination {
public:
    static constexpr double kRowHeight = 30;
    // From the header band's lower edge down to the first row's lower edge.
    static constexpr double kFirstRowDrop = 32;
    // Lower edge of the header band on a continuation page: its top edge 50 points below the
    // page's top, like the side margins.
    static constexpr double kContinuationTableY = 841.89 - 50 - 32;
    // Lowest lower edge of a row on a page that the totals do not follow; the footer's text
    // stands at 25.
    static constexpr double kLowestRowEdge = 40;
    // The grand total's baseline may not fall below the stamp's lower edge on a single page...
    static constexpr double kSinglePageTotalLimit = 70;
    // ...and on the last of several pages it stays above the highest possible stamp.
    static constexpr double kLastPageTotalLimit = 214;

    // Rows on each page, first page first; one entry (possibly 0) for a single page.
    // firstTableY is the header band's lower edge on the first page.
    static std::vector<std::size_t> rowsPerPage(std::size_t rows, double firstTableY,
                                                bool discountLine);

    // The grand total's baseline when the rows end with row_y at the given height (row_y
    // having moved on past the last row).
    static double grandTotalBaseline(double rowY, bool discountLine);

private:
    static std::size_t rowsDownTo(double tableY, double lowestEdge);
    static std::size_t rowsBeforeTotals(double tableY, double totalLimit, bool discountLine);
};

} // namespace corvanta
