#include "database/DatabaseManager.h"

#include "common/Formatting.h"

#include <array>
#include <cstdio>
#include <map>

namespace corvanta {

namespace {

// English whatever the system locale: the reports page labels its chart with these.
constexpr std::array<const char*, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr const char* pendingStatuses = "status IN ('Unpaid', 'Partial')";

constexpr const char* signedTotal =
    "CASE WHEN document_type = 'Credit Note' THEN -total_amount ELSE total_amount END";

struct CalendarMonth {
    int year;
    int month; // 1..12
};

CalendarMonth monthsBefore(const LocalDateTime& now, int back) {
    const int index = now.year * 12 + (now.month - 1) - back;
    const int month = ((index % 12) + 12) % 12; // stays in range before year 0 as well
    return {(index - month) / 12, month + 1};
}

std::string monthKey(CalendarMonth m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", m.year, m.month);
    return buf;
}

std::string monthLabel(CalendarMonth m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s %04d", monthNames[m.month - 1], m.year);
    return buf;
}

} // namespace

// All four figures in one pass over the documents: the dashboard asks for them on every
// visit, and each pass reads every document. The pass goes over the table itself, in the
// order the documents were stored, so the unrounded revenue comes out to the same last
// digit whatever indexes the file has.
SalesSummary DatabaseManager::get_sales_summary() {
    const auto row = cursor()
                         .execute(
                             // A credit note counts against revenue: its total is taken off.
                             std::string("SELECT COALESCE(SUM(") + signedTotal + "), 0), " +
                                 "COALESCE(SUM(CASE WHEN date_created = ? THEN " + signedTotal +
                                 " END), 0), " + "COUNT(CASE WHEN " + pendingStatuses +
                                 " THEN 1 END), COUNT(*) FROM invoices NOT INDEXED",
                             {isoDate(clock().now())})
                         .fetchone();
    SalesSummary s;
    s.total_revenue = toReal(row->at(0));
    s.today_sales = toReal(row->at(1));
    s.pending_invoices = toInt(row->at(2));
    s.total_invoices = toInt(row->at(3));
    return s;
}

// One pass over the documents for the whole window instead of one per month: the reports
// page asks for it on every visit, and each pass reads every document.
std::vector<MonthlySales> DatabaseManager::get_monthly_sales(int months) {
    if (months <= 0)
        return {};
    const LocalDateTime now = clock().now();
    const auto rows =
        cursor()
            // A plain range on the date, from the first month's key up to the key of the
            // month after the current one, so that the index on (status, date) serves it;
            // what it admits beyond the months' own keys is dropped below.
            .execute("SELECT substr(date_created, 1, 7), SUM(total_amount) "
                     "FROM invoices WHERE status = 'Paid' "
                     "AND date_created >= ? AND date_created < ? "
                     "GROUP BY substr(date_created, 1, 7)",
                     {monthKey(monthsBefore(now, months - 1)), monthKey(monthsBefore(now, -1))})
            .fetchall();
    std::map<std::string, double> salesByKey;
    for (const auto& row : rows)
        salesByKey[toText(row.at(0))] = toReal(row.at(1));
    // A paid invoice counts less its credit notes, in its own month.
    for (const auto& row : creditsByInvoice(
             "substr(p.date_created, 1, 7)",
             "p.status = 'Paid' AND p.date_created >= ? AND p.date_created < ?",
             {monthKey(monthsBefore(now, months - 1)), monthKey(monthsBefore(now, -1))}))
        salesByKey[toText(row.at(0))] -= toReal(row.at(1));

    std::vector<MonthlySales> series;
    for (int back = months - 1; back >= 0; --back) {
        const CalendarMonth m = monthsBefore(now, back);
        const auto found = salesByKey.find(monthKey(m));
        series.push_back(
            {monthLabel(m), found == salesByKey.end() ? 0.0 : roundToCents(found->second)});
    }
    return series;
}

PaymentStatusBreakdown DatabaseManager::get_payment_status_breakdown() {
    PaymentStatusBreakdown breakdown = {{"Paid", {}}, {"Partial", {}}, {"Unpaid", {}}};
    const auto groups = cursor()
                            .execute("SELECT status, COUNT(*), COALESCE(SUM(total_amount), 0) "
                                     "FROM invoices GROUP BY status")
                            .fetchall();
    const auto credits = creditsByInvoice("p.status", "1", {});
    for (const auto& group : groups) {
        const auto* status = std::get_if<std::string>(&group.at(0));
        double total = toReal(group.at(2));
        for (const auto& credit : credits)
            if (status && toText(credit.at(0)) == *status)
                total -= toReal(credit.at(1));
        for (auto& [name, entry] : breakdown)
            if (status && *status == name)
                entry = {toInt(group.at(1)), roundToCents(total)};
    }
    return breakdown;
}

std::vector<TopCustomer> DatabaseManager::get_top_customers(int limit) {
    const auto rows = cursor()
                          // Summed per customer id first, over the index on (status,
                          // customer), and only then joined: one customer lookup per
                          // customer rather than per document.
                          // A paid invoice counts less its credit notes.
                          .execute("SELECT c.name, COALESCE(t.total, 0) - COALESCE(k.credit, 0), "
                                   "t.n FROM "
                                   "(SELECT customer_id, SUM(total_amount) AS total, "
                                   "COUNT(*) AS n FROM invoices WHERE status = 'Paid' "
                                   "GROUP BY customer_id) t "
                                   "JOIN customers c ON c.id = t.customer_id "
                                   "LEFT JOIN (" +
                                       creditsByInvoiceSql("p.customer_id", "p.status = 'Paid'") +
                                       ") k ON k.grp = t.customer_id "
                                       "ORDER BY 2 DESC, c.id LIMIT ?",
                                   {std::int64_t{limit}})
                          .fetchall();
    std::vector<TopCustomer> top;
    top.reserve(rows.size());
    for (const auto& row : rows)
        top.push_back({toText(row.at(0)), toReal(row.at(1)), toInt(row.at(2))});
    return top;
}

OutstandingSummary DatabaseManager::get_outstanding_summary() {
    // The dates come from the ends of each status's run in the index on (status, date)
    // rather than from comparing every outstanding document's date.
    const auto endOfRange = [](const char* end) {
        const std::string one =
            std::string("(SELECT ") + end + "(date_created) FROM invoices WHERE status = ";
        return std::string("(SELECT ") + end + "(d) FROM (SELECT " + one +
               "'Unpaid') AS d UNION ALL SELECT " + one + "'Partial')))";
    };
    auto row =
        cursor()
            .execute("SELECT COUNT(*), COALESCE(SUM(total_amount), 0), " + endOfRange("MIN") +
                     ", " + endOfRange("MAX") + " FROM invoices WHERE " + pendingStatuses)
            .fetchone();
    // An outstanding document counts less its credit notes.
    double credited = 0;
    for (const auto& credit : creditsByInvoice("p.status", std::string("p.") + pendingStatuses, {}))
        credited += toReal(credit.at(1));
    OutstandingSummary s;
    s.count = toInt(row->at(0));
    s.total = roundToCents(toReal(row->at(1)) - credited);
    if (!isNull(row->at(2)))
        s.oldest = toText(row->at(2));
    if (!isNull(row->at(3)))
        s.newest = toText(row->at(3));
    return s;
}

} // namespace corvanta
