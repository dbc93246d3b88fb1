/*
 * Turns the texts typed into the document editor into numbers, lines and named problems. readDraft
 * sends each row through readRow, which sorts its quantity and price by readAmount and lets
 * checkAmount word whatever is wrong. A row without problems yields a line, and the totals are
 * computed from those lines alone. Tax rate and discount go through readSetting, where empty text
 * counts as 0 instead of as missing.
 */
#include "views/DraftReading.h"

#include "common/Formatting.h"

#include <cmath>

namespace corvanta {

namespace {

enum class Reading { Missing, NotANumber, NotAboveZero, Fine };

// Writes `value` only once a finite number is read, so "abc" leaves it untouched, while "0" or
// "-2" sets it and gives NotAboveZero. The finite test also keeps infinities and NaN out of the
// totals.
Reading readAmount(const std::string& text, double& value) {
    if (text.find_first_not_of(" \t") == std::string::npos)
        return Reading::Missing;
    const std::optional<double> number = parseTypedNumber(text);
    if (!number || !std::isfinite(*number))
        return Reading::NotANumber;
    value = *number;
    return value > 0 ? Reading::Fine : Reading::NotAboveZero;
}

// Adds the problem of one entry; true when the entry holds text that cannot be used.
bool checkAmount(Reading reading, const char* what, std::vector<std::string>& problems) {
    switch (reading) {
    case Reading::Missing:
        problems.push_back(std::string("the ") + what + " is missing");
        return false;
    case Reading::NotANumber:
        problems.push_back(std::string("the ") + what + " is not a number");
        return true;
    case Reading::NotAboveZero:
        problems.push_back(std::string("the ") + what + " must be more than zero");
        return true;
    case Reading::Fine:
        break;
    }
    return false;
}

RowReading readRow(const DraftRow& row) {
    RowReading reading;
    // Only empty texts make a row blank. A single space in the product makes it a begun row, which
    // then reports a missing quantity and a missing price.
    reading.blank = row.product.empty() && row.qty.empty() && row.price.empty();
    if (reading.blank)
        return reading;
    double qty = 0;
    double price = 0;
    reading.qtyWrong = checkAmount(readAmount(row.qty, qty), "quantity", reading.problems);
    reading.priceWrong = checkAmount(readAmount(row.price, price), "price", reading.problems);
    if (reading.problems.empty())
        reading.line = LineRecord{lineName(row.product), qty, price, qty * price, row.unit};
    return reading;
}

// Empty is 0; anything else a finite number.
std::optional<double> readSetting(std::string text, bool percentAllowed) {
    // `end` is the last character that is no space or tab, so "16% " still finds its sign; erasing
    // from there leaves "16".
    const std::size_t end = text.find_last_not_of(" \t");
    if (end == std::string::npos)
        return 0.0;
    if (percentAllowed && text[end] == '%')
        text.erase(end);
    const std::optional<double> value = parseTypedNumber(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

} // namespace

// Without " - " find gives npos and substr keeps the whole text. "Desk - $40" gives "Desk".
std::string lineName(const std::string& productText) {
    return productText.substr(0, productText.find(" - "));
}

DraftReading readDraft(const std::vector<DraftRow>& rows, const std::string& tax,
                       const std::string& discount) {
    DraftReading draft;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RowReading row = readRow(rows[i]);
        // Row numbers are positions on the form and count blank rows: with row 1 blank, a bad
        // second row is still reported as "Row 2".
        if (row.line)
            draft.lines.push_back(*row.line);
        else if (!row.blank)
            draft.problems.push_back("Row " + std::to_string(i + 1) + ": " + joined(row.problems));
        // Moved last, because the steps above still read the row.
        draft.rows.push_back(std::move(row));
    }
    draft.tax_rate = readSetting(tax, true);
    draft.discount = readSetting(discount, false);
    draft.totalsRead = draft.tax_rate && draft.discount;
    // An unreadable rate or discount counts as 0 here, so the lines can still be summed;
    // totalsRead tells the caller whether the tax and the total may be used.
    draft.totals =
        documentTotals(draft.lines, draft.tax_rate.value_or(0), draft.discount.value_or(0));
    return draft;
}

} // namespace corvanta
