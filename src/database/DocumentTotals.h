#pragma once

// The sums of a document as the store keeps them, unrounded: the editor previews these very
// figures, so what it shows before a save is what the save stores.
//
//     const DocumentTotals t = documentTotals(lines, 16, 5);
//     label->setText(formatTwoDecimals(t.total)); // rounded once, for display

#include <vector>

namespace corvanta {

struct LineRecord;

struct DocumentTotals {
    double subtotal = 0;   // the sum of the lines' totals
    double tax_amount = 0; // subtotal × tax rate ÷ 100
    double total = 0;      // subtotal + tax amount − discount, with no lower bound
};

DocumentTotals documentTotals(const std::vector<LineRecord>& items, double tax_rate,
                              double discount);

} // namespace corvanta
