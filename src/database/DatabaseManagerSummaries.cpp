// The dashboard's and the reports page's figures kept in summary rows, so that reading them
// costs the same at a million documents as at a thousand.
//
// One rule decides what a document adds to the figures: figuresOf() below, applied to the
// row that documentFiguresSql reads. Every operation that changes documents keeps the
// summaries in its own write transaction, always in this shape:
//
//     Transaction tx(conn(), Transaction::Lock::Immediate);
//     const FigureChange change = figuresBefore({document_id, ...});
//     ... the operation's statements ...
//     keepFigures(change); // each document's part before taken out, its part now put in
//     tx.commit();
//
// figuresBefore lists every document whose figures the statements may move (an invoice made
// from a quotation closes that quotation, so both are listed). Payments and credit notes
// move an invoice's figures the same way: list the invoice, and let figuresOf (and the row it
// reads) take what they subtract into account; bump figureRules when the rule changes, so
// that files built with the earlier rule are built again when opened.
//
// Triggers on `invoices` count each change of an invoice or quotation that could move a
// figure, and keepFigures sets the count back to what it was before the operation. A change
// made around the store (an earlier build of the program, the sqlite3 shell) leaves the
// count above zero; the summaries are then built afresh from the documents before the next
// figure is read, as they are for a file that has none yet (an older or restored file).

#include "database/DatabaseManager.h"

#include "common/CalendarDate.h"
#include "common/Money.h"
#include "database/Transaction.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

namespace corvanta {

namespace {

// The version of figuresOf the summaries of a file were built with.
// 2: an invoice's recorded payments come off what it has outstanding and count as paid.
// 3: an invoice counts less its credit notes.
// 4: what each invoice still owes, by the day it falls due, for the aging bands.
constexpr std::int64_t figureRules = 4;

constexpr const char* createFigureTables[] = {
    R"(CREATE TABLE IF NOT EXISTS figure_state (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    rules INTEGER NOT NULL,
    unaccounted INTEGER NOT NULL
))",
    // Amounts are FigureAmount halves: name_whole + name_part / 2^63.
    R"(CREATE TABLE IF NOT EXISTS figure_statuses (
    status TEXT PRIMARY KEY NOT NULL,
    invoices INTEGER NOT NULL,
    open_invoices INTEGER NOT NULL,
    total_whole INTEGER NOT NULL,
    total_part INTEGER NOT NULL,
    revenue_whole INTEGER NOT NULL,
    revenue_part INTEGER NOT NULL,
    outstanding_whole INTEGER NOT NULL,
    outstanding_part INTEGER NOT NULL
) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS figure_days (
    day TEXT PRIMARY KEY NOT NULL,
    revenue_whole INTEGER NOT NULL,
    revenue_part INTEGER NOT NULL,
    paid_whole INTEGER NOT NULL,
    paid_part INTEGER NOT NULL
) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS figure_customers (
    customer_id INTEGER PRIMARY KEY,
    paid_invoices INTEGER NOT NULL,
    paid_whole INTEGER NOT NULL,
    paid_part INTEGER NOT NULL
))",
    // The invoices owing and what they owe, in cents, by the day their lateness counts
    // from: "due YYYY-MM-DD" for a stated due date, "made YYYY-MM-DD" for one that falls due
    // the payment term after it was made (the term is a setting, applied when read), "none"
    // for one without a date.
    R"(CREATE TABLE IF NOT EXISTS figure_owing (
    basis TEXT PRIMARY KEY NOT NULL,
    invoices INTEGER NOT NULL,
    balance_cents INTEGER NOT NULL
) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS figure_quotations (
    state TEXT PRIMARY KEY NOT NULL,
    quotations INTEGER NOT NULL,
    value_whole INTEGER NOT NULL,
    value_part INTEGER NOT NULL
) WITHOUT ROWID)",
    // The top customers are the first rows of this index.
    "CREATE INDEX IF NOT EXISTS idx_figure_customers_paid "
    "ON figure_customers (paid_whole DESC, paid_part DESC, customer_id)",
    // The invoices awaiting payment in date order: the oldest of them and the outstanding
    // dates without reading the other documents.
    "CREATE INDEX IF NOT EXISTS idx_invoices_invoice_status_date "
    "ON invoices (status, date_created) WHERE document_type = 'Invoice'",
    // Whether an invoice was made from a quotation.
    "CREATE INDEX IF NOT EXISTS idx_invoices_linked_from "
    "ON invoices (linked_from_invoice_id, document_type)",
    // A customer's quotations and invoices for the editor's link box, newest first.
    "CREATE INDEX IF NOT EXISTS idx_invoices_customer_type_date "
    "ON invoices (customer_id, document_type, date_created)",
    // A document's line items, for its printout and its deletion, without reading the
    // items of every other document.
    "CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_items (invoice_id)",
};

constexpr const char* countChange = "UPDATE figure_state SET unaccounted = unaccounted + 1;";
constexpr const char* countedTypes = "('Invoice', 'Quotation', 'Credit Note')";

std::vector<std::string> createCountingTriggers() {
    const std::string counted = countedTypes;
    return {
        "CREATE TRIGGER IF NOT EXISTS figures_count_insert AFTER INSERT ON invoices "
        "WHEN NEW.document_type IN " +
            counted + " BEGIN " + countChange + " END",
        "CREATE TRIGGER IF NOT EXISTS figures_count_delete AFTER DELETE ON invoices "
        "WHEN OLD.document_type IN " +
            counted + " BEGIN " + countChange + " END",
        "CREATE TRIGGER IF NOT EXISTS figures_count_update AFTER UPDATE OF document_type, "
        "status, date_created, customer_id, total_amount, linked_from_invoice_id ON invoices "
        "WHEN OLD.document_type IN " +
            counted + " OR NEW.document_type IN " + counted + " BEGIN " + countChange + " END",
        // Payments move their invoice's outstanding and paid amounts.
        std::string("CREATE TRIGGER IF NOT EXISTS figures_count_payment_insert AFTER INSERT ON "
                    "payments BEGIN ") +
            countChange + " END",
        std::string("CREATE TRIGGER IF NOT EXISTS figures_count_payment_delete AFTER DELETE ON "
                    "payments BEGIN ") +
            countChange + " END",
        std::string("CREATE TRIGGER IF NOT EXISTS figures_count_payment_update AFTER UPDATE OF "
                    "invoice_id, amount_cents ON payments BEGIN ") +
            countChange + " END",
        // An invoice's due date moves it between aging bands.
        std::string("CREATE TRIGGER IF NOT EXISTS figures_count_due_date AFTER UPDATE OF "
                    "due_date ON invoices WHEN NEW.document_type = 'Invoice' BEGIN ") +
            countChange + " END",
    };
}

// The columns figuresOf reads, for one document or a run of them in id order.
constexpr const char* documentFiguresSql =
    "SELECT i.id, i.document_type, i.status, i.date_created, i.customer_id, i.total_amount, "
    "i.document_type = 'Quotation' AND EXISTS (SELECT 1 FROM invoices made "
    "WHERE made.linked_from_invoice_id = i.id AND made.document_type = 'Invoice'), "
    "(SELECT COALESCE(SUM(p.amount_cents), 0) FROM payments p WHERE p.invoice_id = i.id), "
    // the sum credited_total forms, for the run's invoices at once
    "(SELECT COALESCE(SUM(c.total_amount), 0) FROM invoices c "
    "WHERE c.linked_from_invoice_id = i.id AND c.document_type = 'Credit Note'), i.due_date "
    "FROM invoices i WHERE i.document_type IN ('Invoice', 'Quotation') AND ";

// The day an owing invoice's lateness counts from, as figure_owing keys it.
std::string owingBasisOf(const Value& dueDate, const Value& made) {
    if (!isNull(dueDate) && CalendarDate::parse(toText(dueDate)))
        return "due " + toText(dueDate);
    if (!isNull(made) && CalendarDate::parse(toText(made)))
        return "made " + toText(made);
    return "none";
}

// The rule: what one document adds to the figures. Only invoices count in money figures; a
// receipt is the evidence of an invoice's payment, not a second sale, and quotations and
// delivery notes are no sales at all. An invoice counts at its total less its credit notes,
// wherever it counts; a credit note adds nothing of its own.
DocumentFigures figuresOf(const Row& row) {
    DocumentFigures f;
    const std::string type = toText(row.at(1));
    if (type == "Invoice") {
        // an invoice counts at its total less its credit notes
        const double net = toReal(row.at(5)) - toReal(row.at(8));
        const FigureAmount amount =
            FigureAmount::of(toReal(row.at(5))) - FigureAmount::of(toReal(row.at(8)));
        f.invoice = true;
        f.status = toText(row.at(2));
        f.day = toOptionalText(row.at(3));
        if (!isNull(row.at(4)))
            f.customer = toInt(row.at(4));
        f.total = amount;
        f.revenue = amount;
        // The paid part as the ledger forms it; kept exact beside the exact total, so that
        // an invoice without payments adds what it always added.
        const std::int64_t paidCents =
            InvoiceBalance::of(net, f.status, toInt(row.at(7))).paid_cents;
        const FigureAmount paid = FigureAmount::of(amountFromCents(paidCents));
        if (f.status == "Paid") {
            f.paid = true;
            f.paidAmount = amount;
        }
        if (f.status == "Unpaid" || f.status == "Partial") {
            f.open = true;
            f.paidAmount = paid;
            f.outstanding = amount - paid;
            f.owingCents = InvoiceBalance::of(net, f.status, toInt(row.at(7))).balance_cents;
            if (f.owingCents > 0)
                f.owingBasis = owingBasisOf(row.at(9), row.at(3));
        }
    } else if (type == "Quotation" && toInt(row.at(6)) == 0) {
        f.openQuotation = true;
        f.quoted = FigureAmount::of(toReal(row.at(5)));
    }
    return f;
}

// One kind of summary row: its table, its key column, its counts and its amounts.
struct SummaryTable {
    const char* name;
    const char* key;
    std::vector<std::string> counts;
    std::vector<std::string> amounts;
};

const SummaryTable statusTable{"figure_statuses",
                               "status",
                               {"invoices", "open_invoices"},
                               {"total", "revenue", "outstanding"}};
const SummaryTable dayTable{"figure_days", "day", {}, {"revenue", "paid"}};
const SummaryTable customerTable{"figure_customers", "customer_id", {"paid_invoices"}, {"paid"}};
const SummaryTable quotationTable{"figure_quotations", "state", {"quotations"}, {"value"}};
const SummaryTable owingTable{"figure_owing", "basis", {"invoices", "balance_cents"}, {}};
const std::array<const SummaryTable*, 5> summaryTables = {&statusTable, &dayTable, &customerTable,
                                                          &quotationTable, &owingTable};

const char* const openState = "Open";

struct SummaryValues {
    std::vector<std::int64_t> counts;
    std::vector<FigureAmount> amounts;

    bool isZero() const {
        return std::all_of(counts.begin(), counts.end(), [](auto c) { return c == 0; }) &&
               std::all_of(amounts.begin(), amounts.end(), [](auto& a) { return a.isZero(); });
    }
    void add(const SummaryValues& other, int sign) {
        counts.resize(std::max(counts.size(), other.counts.size()));
        amounts.resize(std::max(amounts.size(), other.amounts.size()));
        for (std::size_t i = 0; i < other.counts.size(); ++i)
            counts[i] += sign * other.counts[i];
        for (std::size_t i = 0; i < other.amounts.size(); ++i)
            amounts[i] += sign < 0 ? -other.amounts[i] : other.amounts[i];
    }
    bool operator==(const SummaryValues&) const = default;
};

// A row of one table, by its key.
using SummaryKey = std::pair<const SummaryTable*, Value>;
using Summaries = std::map<SummaryKey, SummaryValues>;

struct SummaryPart {
    const SummaryTable* table;
    Value key;
    SummaryValues values;
};

// Where a document's figures go: the rows they add to.
std::vector<SummaryPart> partsOf(const DocumentFigures& f) {
    std::vector<SummaryPart> parts;
    if (f.invoice) {
        parts.push_back(
            {&statusTable, f.status, {{1, f.open ? 1 : 0}, {f.total, f.revenue, f.outstanding}}});
        if (f.day)
            parts.push_back({&dayTable, *f.day, {{}, {f.revenue, f.paidAmount}}});
        if (f.customer && (f.paid || !f.paidAmount.isZero()))
            parts.push_back({&customerTable, *f.customer, {{f.paid ? 1 : 0}, {f.paidAmount}}});
    }
    if (f.owingBasis)
        parts.push_back({&owingTable, *f.owingBasis, {{1, f.owingCents}, {}}});
    if (f.openQuotation)
        parts.push_back({&quotationTable, std::string(openState), {{1}, {f.quoted}}});
    return parts;
}

void addParts(Summaries& summaries, const DocumentFigures& f) {
    for (const auto& part : partsOf(f)) {
        auto& row = summaries[{part.table, part.key}];
        row.add(part.values, 1);
    }
}

std::string columnsOf(const SummaryTable& table) {
    std::string columns;
    for (const auto& c : table.counts)
        columns += ", " + c;
    for (const auto& a : table.amounts)
        columns += ", " + a + "_whole, " + a + "_part";
    return columns;
}

SummaryValues valuesFrom(const SummaryTable& table, const Row& row, std::size_t first) {
    SummaryValues values;
    std::size_t at = first;
    for (std::size_t i = 0; i < table.counts.size(); ++i)
        values.counts.push_back(toInt(row.at(at++)));
    for (std::size_t i = 0; i < table.amounts.size(); ++i, at += 2)
        values.amounts.emplace_back(toInt(row.at(at)), toInt(row.at(at + 1)));
    return values;
}

SummaryValues zeroValues(const SummaryTable& table) {
    return {std::vector<std::int64_t>(table.counts.size()),
            std::vector<FigureAmount>(table.amounts.size())};
}

// Writes a row's new values: deleted once they are all zero, so that a summary holds rows
// only for what documents there are; updated in place when the row exists.
void writeRow(SqliteCursor& cursor, const SummaryTable& table, const Value& key,
              const SummaryValues& values, bool exists) {
    const std::string where = std::string(" WHERE ") + table.key + " = ?";
    if (values.isZero()) {
        if (exists)
            cursor.execute(std::string("DELETE FROM ") + table.name + where, {key});
        return;
    }
    std::vector<Value> params;
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < values.counts.size(); ++i) {
        params.emplace_back(values.counts[i]);
        columns.push_back(table.counts.at(i));
    }
    for (std::size_t i = 0; i < values.amounts.size(); ++i) {
        params.emplace_back(values.amounts[i].whole());
        params.emplace_back(values.amounts[i].part());
        columns.push_back(table.amounts.at(i) + "_whole");
        columns.push_back(table.amounts.at(i) + "_part");
    }
    std::string sql;
    if (exists) {
        for (const auto& column : columns)
            sql += (sql.empty() ? "" : ", ") + column + " = ?";
        sql = std::string("UPDATE ") + table.name + " SET " + sql + where;
        params.push_back(key);
    } else {
        std::string marks = "?";
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks += ", ?";
        sql = std::string("INSERT INTO ") + table.name + " (" + table.key + columnsOf(table) +
              ") VALUES (" + marks + ")";
        params.insert(params.begin(), key);
    }
    cursor.execute(sql, params);
}

Summaries storedSummaries(SqliteCursor& cursor) {
    Summaries stored;
    for (const SummaryTable* table : summaryTables) {
        const auto rows = cursor
                              .execute(std::string("SELECT ") + table->key + columnsOf(*table) +
                                       " FROM " + table->name)
                              .fetchall();
        for (const auto& row : rows)
            stored[{table, row.at(0)}] = valuesFrom(*table, row, 1);
    }
    return stored;
}

std::string keyText(const Value& key) {
    return isNull(key) ? "NULL" : "\"" + toText(key) + "\"";
}

std::string valuesText(const SummaryTable& table, const SummaryValues& values) {
    std::string text;
    for (std::size_t i = 0; i < table.counts.size(); ++i)
        text += " " + table.counts[i] + "=" + std::to_string(values.counts.at(i));
    for (std::size_t i = 0; i < table.amounts.size(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", values.amounts.at(i).toDouble());
        text += " " + table.amounts[i] + "=" + buf;
    }
    return text;
}

// Every invoice and quotation read in runs of this many, so that a build holds one run at a
// time whatever the number of documents.
constexpr std::int64_t buildRun = 20000;

} // namespace

void DatabaseManager::createSummaries() {
    try {
        for (const char* sql : createFigureTables)
            cursor().execute(sql);
        for (const auto& sql : createCountingTriggers())
            cursor().execute(sql);
        conn().commit();
    } catch (const DatabaseError&) {
        // A file that cannot be written to still opens; its figures are built when read.
    }
}

bool DatabaseManager::figuresOutOfDate() {
    const auto state =
        cursor().execute("SELECT rules, unaccounted FROM figure_state WHERE id = 1").fetchone();
    return !state || toInt(state->at(0)) != figureRules || toInt(state->at(1)) != 0;
}

void DatabaseManager::ensureFigures() {
    if (!figuresOutOfDate())
        return;
    Transaction tx(conn(), Transaction::Lock::Immediate);
    if (figuresOutOfDate()) // another program may have built them while this one waited
        buildFigures();
    tx.commit();
}

void DatabaseManager::buildFigures(const std::function<void(std::int64_t lastId)>& progress) {
    Summaries built;
    std::int64_t last = 0;
    for (;;) {
        const auto rows =
            cursor()
                .execute(std::string(documentFiguresSql) + "i.id > ? ORDER BY i.id LIMIT ?",
                         {last, buildRun})
                .fetchall();
        for (const auto& row : rows)
            addParts(built, figuresOf(row));
        if (static_cast<std::int64_t>(rows.size()) < buildRun)
            break;
        last = toInt(rows.back().at(0));
        if (progress)
            progress(last);
    }
    for (const SummaryTable* table : summaryTables)
        cursor().execute(std::string("DELETE FROM ") + table->name);
    for (const auto& [key, values] : built)
        writeRow(cursor(), *key.first, key.second, values, false);
    cursor().execute("INSERT OR REPLACE INTO figure_state (id, rules, unaccounted) "
                     "VALUES (1, ?, 0)",
                     {figureRules});
}

void DatabaseManager::rebuild_figures() {
    Transaction tx(conn(), Transaction::Lock::Immediate);
    buildFigures();
    tx.commit();
}

void DatabaseManager::clearFigures() {
    for (const SummaryTable* table : summaryTables)
        cursor().execute(std::string("DELETE FROM ") + table->name);
    cursor().execute("INSERT OR REPLACE INTO figure_state (id, rules, unaccounted) "
                     "VALUES (1, ?, 0)",
                     {figureRules});
}

std::optional<DocumentFigures> DatabaseManager::documentFigures(std::int64_t document_id) {
    const auto row =
        cursor().execute(std::string(documentFiguresSql) + "i.id = ?", {document_id}).fetchone();
    if (!row)
        return std::nullopt;
    return figuresOf(*row);
}

FigureChange DatabaseManager::figuresBefore(const std::vector<std::int64_t>& documents) {
    FigureChange change;
    const auto state =
        cursor().execute("SELECT unaccounted FROM figure_state WHERE id = 1").fetchone();
    change.unaccounted = state ? toInt(state->at(0)) : 0;
    std::set<std::int64_t> seen;
    for (std::int64_t id : documents)
        if (seen.insert(id).second)
            change.documents.emplace_back(id, documentFigures(id));
    return change;
}

void DatabaseManager::keepFigures(const FigureChange& change) {
    // The differences of every listed document, summed per row first, so that a row both
    // documents touch is read and written once.
    std::map<SummaryKey, SummaryValues> moves;
    for (const auto& [id, before] : change.documents) {
        if (before)
            for (const auto& part : partsOf(*before))
                moves[{part.table, part.key}].add(part.values, -1);
        if (const auto after = documentFigures(id))
            for (const auto& part : partsOf(*after))
                moves[{part.table, part.key}].add(part.values, 1);
    }
    for (const auto& [key, move] : moves) {
        const SummaryTable& table = *key.first;
        if (move.isZero())
            continue;
        const auto current =
            cursor()
                .execute(std::string("SELECT ") + table.key + columnsOf(table) + " FROM " +
                             table.name + " WHERE " + table.key + " = ?",
                         {key.second})
                .fetchone();
        SummaryValues values = current ? valuesFrom(table, *current, 1) : zeroValues(table);
        values.add(move, 1);
        writeRow(cursor(), table, key.second, values, current.has_value());
    }
    // The operation's own changes are taken in; any counted before it still are not.
    cursor().execute("UPDATE figure_state SET unaccounted = ? WHERE id = 1", {change.unaccounted});
}

std::pair<std::optional<std::string>, std::optional<std::string>>
DatabaseManager::outstandingDates() {
    // Each end comes from the end of each status's run in the index of invoices by status
    // and date, rather than from comparing every outstanding invoice's date.
    const auto endOfRange = [](const char* end) {
        const std::string one = std::string("(SELECT ") + end +
                                "(date_created) FROM invoices WHERE document_type = "
                                "'Invoice' AND status = ";
        return std::string("(SELECT ") + end + "(d) FROM (SELECT " + one +
               "'Unpaid') AS d UNION ALL SELECT " + one + "'Partial')))";
    };
    const auto row =
        cursor().execute("SELECT " + endOfRange("MIN") + ", " + endOfRange("MAX")).fetchone();
    return {toOptionalText(row->at(0)), toOptionalText(row->at(1))};
}

std::vector<std::string> DatabaseManager::check_figures() {
    std::vector<std::string> differences;
    const auto state =
        cursor().execute("SELECT rules, unaccounted FROM figure_state WHERE id = 1").fetchone();
    if (!state)
        differences.push_back("The figures have never been built");
    else if (toInt(state->at(0)) != figureRules)
        differences.push_back("The figures were built with rules " + toText(state->at(0)));
    else if (toInt(state->at(1)) != 0)
        differences.push_back(toText(state->at(1)) + " changes are not in the figures");

    Summaries recomputed;
    std::optional<std::string> oldest;
    std::optional<std::string> newest;
    std::int64_t last = 0;
    for (;;) {
        const auto rows =
            cursor()
                .execute(std::string(documentFiguresSql) + "i.id > ? ORDER BY i.id LIMIT ?",
                         {last, buildRun})
                .fetchall();
        for (const auto& row : rows) {
            const DocumentFigures f = figuresOf(row);
            addParts(recomputed, f);
            if (f.open && f.day) {
                if (!oldest || *f.day < *oldest)
                    oldest = f.day;
                if (!newest || *f.day > *newest)
                    newest = f.day;
            }
        }
        if (static_cast<std::int64_t>(rows.size()) < buildRun)
            break;
        last = toInt(rows.back().at(0));
    }
    std::erase_if(recomputed, [](const auto& entry) { return entry.second.isZero(); });

    const Summaries kept = storedSummaries(cursor());
    std::set<SummaryKey> keys;
    for (const auto& entry : kept)
        keys.insert(entry.first);
    for (const auto& entry : recomputed)
        keys.insert(entry.first);
    for (const auto& key : keys) {
        const SummaryTable& table = *key.first;
        const auto k = kept.find(key);
        const auto r = recomputed.find(key);
        const SummaryValues keptValues = k == kept.end() ? zeroValues(table) : k->second;
        const SummaryValues recomputedValues =
            r == recomputed.end() ? zeroValues(table) : r->second;
        if (keptValues != recomputedValues)
            differences.push_back(std::string(table.name) + " " + keyText(key.second) + ": kept" +
                                  valuesText(table, keptValues) + ", recomputed" +
                                  valuesText(table, recomputedValues));
    }

    const auto [indexedOldest, indexedNewest] = outstandingDates();
    if (indexedOldest != oldest || indexedNewest != newest)
        differences.push_back("Outstanding dates: indexed " + indexedOldest.value_or("N/A") +
                              " to " + indexedNewest.value_or("N/A") + ", recomputed " +
                              oldest.value_or("N/A") + " to " + newest.value_or("N/A"));
    return differences;
}

} // namespace corvanta
