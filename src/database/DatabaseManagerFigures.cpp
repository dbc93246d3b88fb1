/*
 * Answers the sales, payment, customer and quotation figures from summary tables instead of
 * scanning the documents. Each method calls ensureFigures before its first query, then adds up or
 * picks out the stored rows. Amounts lie in the tables as a whole and a part column, which
 * FigureAmount joins; sums stay in that form until the end. Month handling rests on "YYYY-MM" text
 * keys, which sort in date order and match the start of a stored day.
 */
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

struct CalendarMonth {
    int year;
    int month; // 1..12
};

// Counts months on one line, year * 12 + month, so that crossing a year needs no special case.
// Five months before March 2024: 24288 + 2 - 5 = 24285, the remainder by 12 is 9, so the result is
// month 10 of 24276 / 12 = 2023. A negative count goes forward.
CalendarMonth monthsBefore(const LocalDateTime& now, int back) {
    const int index = now.year * 12 + (now.month - 1) - back;
    // In C++ the remainder of a negative number is negative or zero, hence the added 12: index -1
    // gives 11, which is December of year -1.
    const int month = ((index % 12) + 12) % 12; // stays in range before year 0 as well
    return {(index - month) / 12, month + 1};
}

// The padding to four and two digits is what makes text comparison follow the calendar.
std::string monthKey(CalendarMonth m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", m.year, m.month);
    return buf;
}

// Relies on a month from 1 to 12, as monthsBefore delivers; any other value would index outside
// monthNames.
std::string monthLabel(CalendarMonth m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s %04d", monthNames[m.month - 1], m.year);
    return buf;
}

} // namespace

// The figures are read from the summary rows DatabaseManagerSummaries.cpp keeps: a handful
// of rows per figure, however many documents are stored. Sums are added up exactly and only
// then made a double, which the pages round to money text.

SalesSummary DatabaseManager::get_sales_summary() {
    ensureFigures();
    SalesSummary s;
    FigureAmount revenue;
    // There is one row per status, so the totals over all documents are the sum of these rows.
    for (const auto& row : cursor()
                               .execute("SELECT invoices, open_invoices, revenue_whole, "
                                        "revenue_part FROM figure_statuses")
                               .fetchall()) {
        s.total_invoices += toInt(row.at(0));
        s.pending_invoices += toInt(row.at(1));
        revenue += FigureAmount(toInt(row.at(2)), toInt(row.at(3)));
    }
    s.total_revenue = revenue.toDouble();
    const auto today = cursor()
                           .execute("SELECT revenue_whole, revenue_part FROM figure_days "
                                    "WHERE day = ?",
                                    {isoDate(clock().now())})
                           .fetchone();
    // A day without a summary row leaves today_sales at its initial value.
    if (today)
        s.today_sales = FigureAmount(toInt(today->at(0)), toInt(today->at(1))).toDouble();
    return s;
}

std::vector<MonthlySales> DatabaseManager::get_monthly_sales(int months) {
    if (months <= 0)
        return {};
    ensureFigures();
    // Read once, so the query range and the loop below mean the same months. For three months in
    // March 2024 the range runs from "2024-01" up to but not including "2024-04": "2024-01-01"
    // sorts after the first key because it is longer, and "2024-04-01" is not below the second.
    const LocalDateTime now = clock().now();
    // A range of days, from the first month's key up to the key of the month after the
    // current one; what it admits beyond the months' own keys is dropped below.
    const auto rows =
        cursor()
            .execute("SELECT substr(day, 1, 7), paid_whole, paid_part FROM figure_days "
                     "WHERE day >= ? AND day < ?",
                     {monthKey(monthsBefore(now, months - 1)), monthKey(monthsBefore(now, -1))})
            .fetchall();
    // Several days share a month key, so their exact amounts are added here and rounded only once
    // per month.
    std::map<std::string, FigureAmount> salesByKey;
    for (const auto& row : rows)
        salesByKey[toText(row.at(0))] += FigureAmount(toInt(row.at(1)), toInt(row.at(2)));

    std::vector<MonthlySales> series;
    // Counts down to put the oldest month first and the current one last. Every month gets an
    // entry, with 0.0 where no sales were found, so the series has exactly the requested length.
    for (int back = months - 1; back >= 0; --back) {
        const CalendarMonth m = monthsBefore(now, back);
        const auto found = salesByKey.find(monthKey(m));
        series.push_back({monthLabel(m), found == salesByKey.end()
                                             ? 0.0
                                             : roundToCents(found->second.toDouble())});
    }
    return series;
}

PaymentStatusBreakdown DatabaseManager::get_payment_status_breakdown() {
    ensureFigures();
    // The three statuses are present from the start, so one without stored documents still
    // appears, with an empty entry. Other statuses are not reported.
    PaymentStatusBreakdown breakdown = {{"Paid", {}}, {"Partial", {}}, {"Unpaid", {}}};
    for (auto& [name, entry] : breakdown) {
        const auto row = cursor()
                             .execute("SELECT invoices, total_whole, total_part "
                                      "FROM figure_statuses WHERE status = ?",
                                      {name})
                             .fetchone();
        if (row)
            entry = {toInt(row->at(0)),
                     roundToCents(FigureAmount(toInt(row->at(1)), toInt(row->at(2))).toDouble())};
    }
    return breakdown;
}

// Customers are ranked by the exact stored amount, whole part first, and equal totals fall back to
// the customer id. The join runs before the limit, so a deleted customer takes no place in the
// list.
std::vector<TopCustomer> DatabaseManager::get_top_customers(int limit) {
    ensureFigures();
    // The first rows of the index by paid total whose customer still exists.
    const auto rows = cursor()
                          .execute("SELECT c.name, f.paid_whole, f.paid_part, f.paid_invoices "
                                   "FROM figure_customers f JOIN customers c "
                                   "ON c.id = f.customer_id WHERE f.paid_invoices > 0 "
                                   "ORDER BY f.paid_whole DESC, f.paid_part DESC, "
                                   "f.customer_id LIMIT ?",
                                   {std::int64_t{limit}})
                          .fetchall();
    std::vector<TopCustomer> top;
    top.reserve(rows.size());
    for (const auto& row : rows)
        top.push_back({toText(row.at(0)),
                       FigureAmount(toInt(row.at(1)), toInt(row.at(2))).toDouble(),
                       toInt(row.at(3))});
    return top;
}

OutstandingSummary DatabaseManager::get_outstanding_summary() {
    ensureFigures();
    OutstandingSummary s;
    FigureAmount total;
    for (const auto& row : cursor()
                               .execute("SELECT open_invoices, outstanding_whole, "
                                        "outstanding_part FROM figure_statuses")
                               .fetchall()) {
        s.count += toInt(row.at(0));
        total += FigureAmount(toInt(row.at(1)), toInt(row.at(2)));
    }
    // Rounded after the summing, so the rounding of single statuses cannot add up.
    s.total = roundToCents(total.toDouble());
    // Either date may be absent, in which case its field keeps its initial value.
    const auto [oldest, newest] = outstandingDates();
    if (oldest)
        s.oldest = *oldest;
    if (newest)
        s.newest = *newest;
    return s;
}

OpenQuotations DatabaseManager::get_open_quotations() {
    ensureFigures();
    const auto row = cursor()
                         .execute("SELECT quotations, value_whole, value_part "
                                  "FROM figure_quotations WHERE state = 'Open'")
                         .fetchone();
    // No row for the 'Open' state means there are no such quotations to report, and the result is
    // an empty value.
    if (!row)
        return {};
    return {toInt(row->at(0)),
            roundToCents(FigureAmount(toInt(row->at(1)), toInt(row->at(2))).toDouble())};
}

} // namespace corvanta
