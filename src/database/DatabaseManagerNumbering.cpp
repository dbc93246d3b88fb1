// Document numbers: PREFIX-YYYYMM-NNNN, where NNNN continues across months in the series of
// the prefix. A counter per series, advanced in the transaction that stores the document,
// gives each number once: a deleted document's number is never given again, and two
// programs saving at once take consecutive numbers.

#include "database/DatabaseManager.h"

#include "database/Transaction.h"

#include <cstdio>

namespace corvanta {

namespace {

std::string prefixFor(const std::string& doc_type) {
    if (doc_type == "Invoice")
        return "INV";
    if (doc_type == "Receipt")
        return "RCT";
    if (doc_type == "Quotation")
        return "QUO";
    if (doc_type == "Delivery Note")
        return "DN";
    if (doc_type == "Credit Note")
        return "CN";
    return "DOC";
}

std::string formatNumber(const std::string& prefix, const LocalDateTime& now, std::int64_t count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s-%04d%02d-%04lld", prefix.c_str(), now.year, now.month,
                  static_cast<long long>(count));
    return buf;
}

constexpr const char* createSeries = R"(CREATE TABLE number_series (
    prefix TEXT PRIMARY KEY NOT NULL,
    last_number INTEGER NOT NULL
) WITHOUT ROWID)";

// The highest number each series already holds, from numbers of the program's own form.
constexpr const char* seedSeries =
    "INSERT INTO number_series (prefix, last_number) "
    "SELECT substr(invoice_number, 1, instr(invoice_number, '-') - 1), "
    "MAX(CAST(substr(invoice_number, instr(invoice_number, '-') + 8) AS INTEGER)) "
    "FROM invoices WHERE invoice_number GLOB '[A-Z]*-[0-9][0-9][0-9][0-9][0-9][0-9]-[0-9]*' "
    "AND substr(invoice_number, instr(invoice_number, '-') + 8) NOT GLOB '*[^0-9]*' "
    "GROUP BY 1";

} // namespace

void DatabaseManager::createNumberSeries() {
    try {
        if (cursor()
                .execute("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                         "AND name = 'number_series'")
                .fetchone())
            return;
        // Created and filled in one commit, so that no file has the counters without their
        // starting points.
        Transaction tx(conn(), Transaction::Lock::Immediate);
        cursor().execute(createSeries);
        cursor().execute(seedSeries);
        tx.commit();
    } catch (const DatabaseError&) {
        // A file that cannot be written to still opens; it takes no documents either.
    }
}

// The number after the series' counter. A number already taken (written by an earlier build
// of the program, which counted instead) is passed over, so a save is never refused for it.
std::string DatabaseManager::nextDocumentNumber(const std::string& doc_type,
                                                const LocalDateTime& now) {
    const std::string prefix = prefixFor(doc_type);
    const auto row =
        cursor()
            .execute("SELECT last_number FROM number_series WHERE prefix = ?", {prefix})
            .fetchone();
    std::int64_t next = (row ? toInt(row->at(0)) : 0) + 1;
    std::string number = formatNumber(prefix, now, next);
    while (documentNumberExists(number))
        number = formatNumber(prefix, now, ++next);
    if (row)
        cursor().execute("UPDATE number_series SET last_number = ? WHERE prefix = ?",
                         {next, prefix});
    else
        cursor().execute("INSERT INTO number_series (prefix, last_number) VALUES (?, ?)",
                         {prefix, next});
    return number;
}

} // namespace corvanta
