/*
 * Derives an invoice's balance in cents, the status its payments give it and the band its lateness
 * falls in, each from the arguments alone.
 */
#include "database/PaymentRecords.h"

#include "common/Money.h"

#include <algorithm>

namespace corvanta {

InvoiceBalance InvoiceBalance::of(double total_amount, const std::string& status,
                                  std::int64_t payments_cents) {
    InvoiceBalance b;
    b.total_cents = storedCentsFrom(total_amount);
    // A "Paid" total of 10000 cents with no payments counts 10000 as paid; with payments of 12000
    // it keeps those, and the balance is -2000.
    b.paid_cents = status == "Paid" ? std::max(b.total_cents, payments_cents) : payments_cents;
    // Credit notes will come off here as well.
    b.balance_cents = b.total_cents - b.paid_cents;
    return b;
}

std::string statusForPayments(std::int64_t total_cents, std::int64_t payments_cents) {
    // Tested first, so a zero total without payments is "Unpaid" although 0 >= 0 holds.
    if (payments_cents <= 0)
        return "Unpaid";
    return payments_cents >= total_cents ? "Paid" : "Partial";
}

const char* agingBandLabel(AgingBand band) {
    switch (band) {
    case AgingBand::Current:
        return "Current";
    case AgingBand::Late1To30:
        return "1–30 days";
    case AgingBand::Late31To60:
        return "31–60 days";
    case AgingBand::Late61To90:
        return "61–90 days";
    case AgingBand::LateOver90:
        break;
    }
    return "Over 90 days";
}

// Upper bounds are inclusive: day 30 is in the first late band, day 31 in the next.
AgingBand agingBandFor(long days_late) {
    if (days_late <= 0)
        return AgingBand::Current;
    if (days_late <= 30)
        return AgingBand::Late1To30;
    if (days_late <= 60)
        return AgingBand::Late31To60;
    if (days_late <= 90)
        return AgingBand::Late61To90;
    return AgingBand::LateOver90;
}

} // namespace corvanta
