#include "database/DatabaseManager.h"

namespace corvanta {

namespace {

// One status's oldest documents with their customers; the outer query merges the two.
// Asked one status at a time, each branch walks its documents in date order and stops
// after `limit` rows, instead of sorting every outstanding document.
constexpr const char* oldestOfStatus =
    "SELECT * FROM (SELECT i.invoice_number, c.name, i.total_amount, i.date_created, i.status "
    "FROM invoices i JOIN customers c ON i.customer_id = c.id "
    "WHERE i.status = ? ORDER BY i.date_created LIMIT ?)";

} // namespace

std::vector<OutstandingDocument> DatabaseManager::get_oldest_outstanding(int limit) {
    const std::string sql =
        std::string(oldestOfStatus) + " UNION ALL " + oldestOfStatus + " ORDER BY 4 LIMIT ?";
    const std::int64_t n = limit;
    const auto rows =
        cursor().execute(sql, {std::string("Unpaid"), n, std::string("Partial"), n, n}).fetchall();
    std::vector<OutstandingDocument> documents;
    documents.reserve(rows.size());
    for (const auto& row : rows)
        documents.push_back({toText(row.at(0)), toText(row.at(1)), toReal(row.at(2)),
                             toText(row.at(3)), toText(row.at(4))});
    return documents;
}

} // namespace corvanta
