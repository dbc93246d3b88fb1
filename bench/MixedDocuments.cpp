/*
 * Has SQLite generate the rows itself: a recursive query counts i from 1 to the bound number, and
 * each column is worked out from i. The result is the same for the same arguments and day.
 */
#include "MixedDocuments.h"

#include "common/Clock.h"

namespace corvanta::bench {

void addMixedDocuments(DatabaseManager& db, std::int64_t documents, std::int64_t customers,
                       const std::string& prefix, std::int64_t spanDays) {
    SqliteCursor& cursor = db.cursor();
    cursor.execute("INSERT INTO customers (name, phone, email, address) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT 'Customer ' || i, '0700', 'c' || i || '@example.com', 'Nairobi' FROM n",
                   {customers});
    // Customer ids are taken to run from 1, so the customers table must be empty beforehand. With
    // 200 customers and 365 days, i = 4 is a Partial Invoice of customer 5, dated four days ago.
    cursor.execute(
        "INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, status, "
        "subtotal, tax_rate, tax_amount, discount, total_amount) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT ? || i, "
        "CASE i % 4 WHEN 0 THEN 'Invoice' WHEN 1 THEN 'Receipt' WHEN 2 THEN 'Quotation' "
        "ELSE 'Delivery Note' END, "
        "1 + i % ?, date(?, '-' || (i % ?) || ' days'), "
        "CASE i % 3 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Partial' ELSE 'Unpaid' END, "
        "100.0 + i % 97, 16.0, (100.0 + i % 97) * 0.16, 0.0, (100.0 + i % 97) * 1.16 FROM n",
        {documents, prefix, customers, isoDate(clock().now()), spanDays});
}

} // namespace corvanta::bench
