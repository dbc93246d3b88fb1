#pragma once

// The payments ledger's records: payments against invoices, the balances they leave, how
// late the unpaid ones are, and a customer's statement.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanta {

// The ways a payment can be made, in the order the payment dialog offers them.
inline const std::array<const char*, 6> paymentMethods = {"Cash", "M-Pesa", "Bank transfer",
                                                          "Card", "Cheque", "Other"};

// A payment as the payment dialog hands it over. The amount is rounded to whole cents.
struct PaymentEntry {
    double amount = 0;
    std::string date;   // YYYY-MM-DD
    std::string method; // one of paymentMethods
    std::string reference;
};

struct Payment {
    std::int64_t id = 0;
    std::int64_t invoice_id = 0;
    std::int64_t amount_cents = 0;
    std::string date;
    std::string method;
    std::string reference;                  // empty when none was given
    std::optional<std::int64_t> receipt_id; // the receipt document it came from
    bool operator==(const Payment&) const = default;
};

// What an invoice owes. Every balance the program shows is formed by InvoiceBalance::of.
struct InvoiceBalance {
    std::int64_t total_cents = 0;
    std::int64_t paid_cents = 0; // counting an invoice stored "Paid" without payments as paid
    std::int64_t balance_cents = 0;

    // An invoice's total, its stored status and the sum of its recorded payments. A file
    // written before payments were recorded holds "Paid" invoices without any: they count
    // as fully paid, as "Paid" always means.
    static InvoiceBalance of(double total_amount, const std::string& status,
                             std::int64_t payments_cents);
};

// A payment the store will not record: more than the balance, or against a document that is
// no invoice. The message says why and names the balance.
class PaymentRefused : public std::invalid_argument {
public:
    explicit PaymentRefused(const std::string& message);
};

// What setting an invoice's status does to its payments, so that the page can ask first.
struct StatusChange {
    std::int64_t records_cents = 0; // one payment dated today for the remaining balance
    std::int64_t removes_count = 0; // the recorded payments taken off
    std::int64_t removes_cents = 0;
    bool operator==(const StatusChange&) const = default;
};

// The status an invoice's payments give it: none "Unpaid", some "Partial", all "Paid".
std::string statusForPayments(std::int64_t total_cents, std::int64_t payments_cents);

// One document of the saved list with what it still owes; balance and lateness only mean
// something for invoices.
struct DocumentBalance {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string document_type;
    std::string date_created;
    std::string customer_name;
    double total_amount = 0;
    std::string status;
    std::int64_t balance_cents = 0;
    std::string due_date; // YYYY-MM-DD; empty for other types
    long days_late = 0;   // days past the due date while a balance is owed, else 0
    bool operator==(const DocumentBalance&) const = default;
};

// How late the owing invoices are, by the days past their due date.
enum class AgingBand { Current, Late1To30, Late31To60, Late61To90, LateOver90 };
inline constexpr int agingBandCount = 5;

// "Current", "1–30 days", "31–60 days", "61–90 days", "Over 90 days".
const char* agingBandLabel(AgingBand band);
AgingBand agingBandFor(long days_late);

struct AgingTotal {
    std::int64_t count = 0;
    std::int64_t balance_cents = 0;
    bool operator==(const AgingTotal&) const = default;
};

// Indexed by AgingBand.
using AgingSummary = std::array<AgingTotal, agingBandCount>;

// One line of a customer's statement, in date order.
struct StatementLine {
    enum class Kind { Invoice, Payment, CreditNote }; // the order of lines on one day
    Kind kind = Kind::Invoice;
    std::string date;
    std::string reference; // the invoice's number, also on its payments and credit notes
    std::string description;
    std::int64_t charge_cents = 0;  // what the line adds to the balance
    std::int64_t credit_cents = 0;  // what it takes off
    std::int64_t balance_cents = 0; // running, after the line
};

struct CustomerStatement {
    std::string customer_name;
    std::string customer_address;
    std::string customer_phone;
    std::string customer_email;
    std::string from; // YYYY-MM-DD, inclusive
    std::string to;
    std::int64_t opening_cents = 0; // owed at the start of the period
    std::vector<StatementLine> lines;
    std::int64_t owed_cents = 0;    // owed at the end of the period
    std::int64_t overdue_cents = 0; // of that, on invoices due before the period's end
};

} // namespace corvanta
