#include "database/DatabaseManager.h"

#include "common/Money.h"
#include "database/InvoiceBalanceSql.h"

namespace corvanta {

namespace {

// Every figure of the dashboard and the reports page picks documents by status, then by
// date or by customer, and sums their totals: each index holds all that the query reads,
// so the figures walk a small index instead of the documents. Indexes only: an earlier
// build opens the file unchanged.
constexpr const char* createIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_invoices_status_date "
    "ON invoices (status, date_created, total_amount)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_status_customer "
    "ON invoices (status, customer_id, total_amount)",
};

// One status's oldest invoices with their customers; the outer query merges the two.
// Asked one status at a time, each branch walks its documents in date order and stops
// after `limit` rows, instead of sorting every outstanding document.
// What each still owes is its total less its credit notes and payments.
const std::string oldestOfStatus =
    std::string("SELECT * FROM (SELECT i.invoice_number, c.name, i.total_amount, i.date_created, "
                "i.status, ") +
    balance_sql::PAID_CENTS + ", " + balance_sql::NET_TOTAL +
    " FROM invoices i JOIN customers c ON i.customer_id = c.id "
    "WHERE i.document_type = 'Invoice' AND i.status = ? ORDER BY i.date_created LIMIT ?)";

} // namespace

void DatabaseManager::create_indexes() {
    try {
        for (const char* sql : createIndexes)
            cursor().execute(sql);
        conn().commit();
    } catch (const DatabaseError&) {
        // A file that cannot be written to (opened read-only, say) keeps working without
        // them.
    }
}

std::vector<OutstandingDocument> DatabaseManager::get_oldest_outstanding(int limit) {
    const std::string sql = oldestOfStatus + " UNION ALL " + oldestOfStatus + " ORDER BY 4 LIMIT ?";
    const std::int64_t n = limit;
    const auto rows =
        cursor().execute(sql, {std::string("Unpaid"), n, std::string("Partial"), n, n}).fetchall();
    std::vector<OutstandingDocument> documents;
    documents.reserve(rows.size());
    for (const auto& row : rows) {
        const std::string status = toText(row.at(4));
        const InvoiceBalance owed = InvoiceBalance::of(toReal(row.at(6)), status, toInt(row.at(5)));
        documents.push_back({toText(row.at(0)), toText(row.at(1)), toReal(row.at(2)),
                             toText(row.at(3)), status, amountFromCents(owed.balance_cents)});
    }
    return documents;
}

} // namespace corvanta
