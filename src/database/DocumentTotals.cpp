/*
 * Sums the line totals, takes the tax as a percentage of that sum and subtracts the discount last,
 * so a discount does not lower the tax.
 */
#include "database/DocumentTotals.h"

#include "database/DatabaseManager.h"

namespace corvanta {

DocumentTotals documentTotals(const std::vector<LineRecord>& items, double tax_rate,
                              double discount) {
    DocumentTotals totals;
    for (const LineRecord& item : items)
        totals.subtotal += item.total;
    totals.tax_amount = totals.subtotal * (tax_rate / 100);
    totals.total = totals.subtotal + totals.tax_amount - discount;
    return totals;
}

} // namespace corvanta
