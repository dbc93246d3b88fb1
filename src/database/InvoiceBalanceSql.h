#pragma once

// The pieces of SQL that every query of what an invoice owes shares, for invoices aliased
// `i`: one place, so that a list, a report and a statement cannot disagree on a balance.

namespace corvanta::balance_sql {

// The sum of one invoice's payments, in cents.
inline constexpr const char* PAID_CENTS =
    "(SELECT COALESCE(SUM(amount_cents), 0) FROM payments WHERE invoice_id = i.id)";

// What an invoice can be paid: its total less its credit notes (by the index on the link, so
// a list pays one look-up a row).
inline constexpr const char* NET_TOTAL =
    "(i.total_amount - COALESCE((SELECT SUM(k.total_amount) FROM invoices k "
    "WHERE k.linked_from_invoice_id = i.id AND k.document_type = 'Credit Note'), 0))";

} // namespace corvanta::balance_sql
