/*
 * Turns the store's query results into lines of the form "name: value", so that two readings of
 * the figures can be compared as plain text. The queries run in a fixed sequence and their rows
 * are appended as they come, except the oldest outstanding documents, which are sorted here first.
 */
#include "support/ShownFigures.h"

#include "common/Formatting.h"
#include "database/DatabaseManager.h"

#include <algorithm>
#include <tuple>

namespace corvanta::testing {

namespace {

std::string money(double amount) {
    return formatTwoDecimals(amount);
}

} // namespace

// Appends without looking for the name, so repeated names such as "top" and "oldest" keep one line
// per row.
void FigureTexts::add(const std::string& name, const std::string& value) {
    lines.push_back(name + ": " + value);
}

FigureTexts shownFigures(DatabaseManager& db, int months) {
    FigureTexts t;
    const auto summary = db.get_sales_summary();
    t.add("revenue", money(summary.total_revenue));
    t.add("today", money(summary.today_sales));
    t.add("pending", std::to_string(summary.pending_invoices));
    t.add("invoices", std::to_string(summary.total_invoices));
    for (const auto& m : db.get_monthly_sales(months))
        t.add("month " + m.month, money(m.sales));
    for (const auto& [status, entry] : db.get_payment_status_breakdown())
        t.add("status " + status, std::to_string(entry.count) + " " + money(entry.total));
    for (const auto& c : db.get_top_customers(5))
        t.add("top", c.name + " " + money(c.total) + " " + std::to_string(c.count));
    const auto outstanding = db.get_outstanding_summary();
    t.add("outstanding", std::to_string(outstanding.count) + " " + money(outstanding.total) + " " +
                             outstanding.oldest + " " + outstanding.newest);
    auto oldest = db.get_oldest_outstanding(10);
    // The invoice number decides between documents of the same date, so the order of the lines
    // does not hang on how the store orders such ties.
    std::sort(oldest.begin(), oldest.end(), [](const auto& a, const auto& b) {
        return std::tie(a.date_created, a.invoice_number) <
               std::tie(b.date_created, b.invoice_number);
    });
    for (const auto& d : oldest)
        t.add("oldest", d.invoice_number + " " + d.customer_name + " " + money(d.total_amount) +
                            " " + d.status);
    const auto quotations = db.get_open_quotations();
    t.add("open quotations", std::to_string(quotations.count) + " " + money(quotations.total));
    return t;
}

} // namespace corvanta::testing
