#include "database/DatabaseManager.h"

#include "common/Formatting.h"
#include "database/Transaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace corvanta {

namespace {

// The orders the lists offer, each backed by an index: without them every key of a search
// box would sort the whole result. Indexes only, and the search table below: an earlier
// build opens the file unchanged.
constexpr const char* searchIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_customers_name ON customers (name COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers (phone COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_customers_email ON customers (email COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_customers_address ON customers (address COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_products_name ON products (name COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_products_description ON products (description COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS idx_products_price ON products (price)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_customer ON invoices (customer_id)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_date ON invoices (date_created)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_total ON invoices (total_amount)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_type ON invoices (document_type)",
    "CREATE INDEX IF NOT EXISTS idx_invoices_status ON invoices (status)",
    // Numbers found by their start, ignoring the case of A-Z as LIKE does. (The customer
    // column, which files already carry, is no longer read: documents whose customer is gone
    // are left out through the set of them.)
    ("CREATE INDEX IF NOT EXISTS idx_invoices_number_nocase "
     "ON invoices (invoice_number COLLATE NOCASE, customer_id)"),
};

// The documents' numbers, customers' names and totals (as written with two decimals), in
// trigrams, so that a search for a piece of them reads the documents that hold it instead of
// every document. The text is stored with A-Z lowered and matched case-sensitively: the same
// rule as LIKE on the other lists. A number is held without its first character: matches at
// its start come from the index on the numbers, which finds the many documents that share a
// prefix ("INV-2024") far faster than trigrams that every document holds. The *_start
// columns hold a value's first two characters behind two \x01 marks, so that one or two
// typed characters (too short for a trigram) find the values that begin with them. Only
// documents whose customer exists are held, as only those are listed.
constexpr const char* createSearchTable =
    "CREATE VIRTUAL TABLE document_search USING fts5(number_tail, customer, amount, "
    "customer_start, amount_start, tokenize = 'trigram case_sensitive 1', columnsize = 0)";

#define CORVANTA_SEARCH_ROW(doc, number, customer, total)                                          \
    "SELECT " doc ", lower(substr(" number ", 2)), lower(" customer "), printf('%.2f', " total     \
    "), char(1, 1) || substr(lower(" customer                                                      \
    "), 1, 2), char(1, 1) || substr(printf('%.2f', " total "), 1, 2)"

#define CORVANTA_SEARCH_INSERT                                                                     \
    "INSERT INTO document_search (rowid, number_tail, customer, amount, customer_start, "          \
    "amount_start) "

constexpr const char* searchTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS document_search_insert AFTER INSERT ON invoices BEGIN " //
    CORVANTA_SEARCH_INSERT CORVANTA_SEARCH_ROW(
        "new.id", "new.invoice_number", "c.name",
        "new.total_amount") " FROM customers c WHERE c.id = new.customer_id; END",
    "CREATE TRIGGER IF NOT EXISTS document_search_delete AFTER DELETE ON invoices BEGIN "
    "DELETE FROM document_search WHERE rowid = old.id; END",
    "CREATE TRIGGER IF NOT EXISTS document_search_update "
    "AFTER UPDATE OF invoice_number, customer_id, total_amount ON invoices BEGIN "
    "DELETE FROM document_search WHERE rowid = old.id; " //
    CORVANTA_SEARCH_INSERT CORVANTA_SEARCH_ROW(
        "new.id", "new.invoice_number", "c.name",
        "new.total_amount") " FROM customers c WHERE c.id = new.customer_id; END",
    "CREATE TRIGGER IF NOT EXISTS document_search_rename AFTER UPDATE OF name ON customers BEGIN "
    "DELETE FROM document_search WHERE rowid IN (SELECT id FROM invoices WHERE customer_id = "
    "old.id); " //
    CORVANTA_SEARCH_INSERT CORVANTA_SEARCH_ROW(
        "i.id", "i.invoice_number", "new.name",
        "i.total_amount") " FROM invoices i WHERE i.customer_id = new.id; END",
    "CREATE TRIGGER IF NOT EXISTS document_search_customer_gone AFTER DELETE ON customers BEGIN "
    "DELETE FROM document_search WHERE rowid IN (SELECT id FROM invoices WHERE customer_id = "
    "old.id); END",
};

constexpr const char* fillSearchTable = CORVANTA_SEARCH_INSERT CORVANTA_SEARCH_ROW(
    "i.id", "i.invoice_number", "c.name", "i.total_amount") " FROM invoices i JOIN customers c "
                                                            "ON c.id = i.customer_id";

#undef CORVANTA_SEARCH_INSERT
#undef CORVANTA_SEARCH_ROW

// Up to this many documents found are named in the statement and sorted there; more are
// listed by walking their order, read once (documentOrder) and kept.
constexpr std::int64_t namedHits = 2000;
// A page of the whole list this near its start is read by one statement walking the order's
// index; deeper ones (dragging the scroll bar) take the ids of the page alone first.
constexpr std::int64_t shallowRows = 2000;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::size_t characterCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// A LIKE pattern that finds the text anywhere, its own %, _ and \ matched as themselves
// (with ESCAPE '\').
std::string containsPattern(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// One quoted phrase of the full-text query language; the trigram tokenizer reads its
// characters literally.
std::string phrase(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The documents a text finds: numbers that begin with it (through the index on the
// numbers), and the search table for the rest. Documents whose customer is gone are still
// among the first; the caller leaves them out.
SearchHits textHits(SqliteCursor& db, const std::string& text) {
    const std::string lowered = asciiLower(text);
    std::string expression;
    switch (characterCount(lowered)) {
    case 1:
        expression = "{customer_start amount_start} : " + phrase("\x01\x01" + lowered);
        break;
    case 2:
        expression = "{customer_start amount_start} : " + phrase("\x01" + lowered);
        break;
    default:
        expression = "{number_tail customer amount} : " + phrase(lowered);
    }
    std::string start = containsPattern(text);
    start.erase(0, 1);
    SearchHits hits;
    const auto add = [&](std::int64_t id) {
        hits.insert(id);
    };
    db.eachInteger("SELECT id FROM invoices WHERE invoice_number LIKE ? ESCAPE '\\'", {start}, add);
    db.eachInteger("SELECT rowid FROM document_search WHERE document_search MATCH ?", {expression},
                   add);
    return hits;
}

// Documents without a customer, or whose customer is gone: never listed. Found between the
// customers' ids, each gap one range of the index on the documents' customers, so that the
// usual file, with none, costs one walk of the customers' ids.
SearchHits orphanDocuments(SqliteCursor& db) {
    SearchHits orphans;
    const auto add = [&](std::int64_t id) {
        orphans.insert(id);
    };
    db.eachInteger("SELECT id FROM invoices WHERE customer_id IS NULL", {}, add);
    std::vector<std::int64_t> customers;
    db.eachInteger("SELECT id FROM customers ORDER BY id", {},
                   [&](std::int64_t id) { customers.push_back(id); });
    if (customers.empty()) {
        db.eachInteger("SELECT id FROM invoices", {}, add);
        return orphans;
    }
    db.eachInteger("SELECT id FROM invoices WHERE customer_id < ?", {customers.front()}, add);
    for (std::size_t n = 1; n < customers.size(); ++n)
        if (customers[n] > customers[n - 1] + 1)
            db.eachInteger("SELECT id FROM invoices WHERE customer_id > ? AND customer_id < ?",
                           {customers[n - 1], customers[n]}, add);
    // Text and blobs sort after every number: past the last customer too.
    db.eachInteger("SELECT id FROM invoices WHERE customer_id > ?", {customers.back()}, add);
    return orphans;
}

const char* direction(SortDirection d) {
    return d == SortDirection::Ascending ? " ASC" : " DESC";
}

std::string orderBy(const std::string& column, SortDirection d, const std::string& tie) {
    if (column == tie)
        return " ORDER BY " + tie + direction(d);
    return " ORDER BY " + column + direction(d) + ", " + tie + direction(d);
}

std::string customerColumn(CustomerSort sort) {
    switch (sort) {
    case CustomerSort::Name:
        return "name COLLATE NOCASE";
    case CustomerSort::Phone:
        return "phone COLLATE NOCASE";
    case CustomerSort::Email:
        return "email COLLATE NOCASE";
    case CustomerSort::Address:
        return "address COLLATE NOCASE";
    case CustomerSort::Added:
        break;
    }
    return "id";
}

std::string productColumn(ProductSort sort) {
    switch (sort) {
    case ProductSort::Name:
        return "name COLLATE NOCASE";
    case ProductSort::Description:
        return "description COLLATE NOCASE";
    case ProductSort::Price:
        return "price";
    case ProductSort::Added:
        break;
    }
    return "id";
}

std::string orderClause(DocumentSort sort, SortDirection d) {
    const char* dir = direction(d);
    switch (sort) {
    case DocumentSort::Number:
        return std::string(" ORDER BY i.invoice_number") + dir;
    case DocumentSort::Type:
        return std::string(" ORDER BY i.document_type") + dir + ", i.id" + dir;
    case DocumentSort::Date:
        return std::string(" ORDER BY i.date_created") + dir + ", i.id" + dir;
    case DocumentSort::Customer:
        // The customer's id between name and document keeps the order one walk of the
        // names' index followed by each customer's documents, with no sort.
        return std::string(" ORDER BY c.name COLLATE NOCASE") + dir + ", c.id" + dir + ", i.id" +
               dir;
    case DocumentSort::Amount:
        return std::string(" ORDER BY i.total_amount") + dir + ", i.id" + dir;
    case DocumentSort::Status:
        return std::string(" ORDER BY i.status") + dir + ", i.id" + dir;
    case DocumentSort::Added:
        break;
    }
    return std::string(" ORDER BY i.id") + dir;
}

// The documents' ids in the order, from one walk of a covering index: every document, or for
// the customer order (through the customers' names) those whose customer exists.
std::string idsStatement(DocumentSort sort, SortDirection d) {
    return std::string(sort == DocumentSort::Customer
                           ? "SELECT i.id FROM customers c JOIN invoices i ON i.customer_id = c.id"
                           : "SELECT i.id FROM invoices i") +
           orderClause(sort, d);
}

struct Filter {
    std::string where;
    std::vector<Value> params;
};

Filter customerFilter(const CustomerSearch& search) {
    const std::string text = trimmed(search.text);
    if (text.empty())
        return {};
    const std::string pattern = containsPattern(text);
    return {" WHERE name LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\' OR email LIKE ? "
            "ESCAPE '\\' OR address LIKE ? ESCAPE '\\'",
            {pattern, pattern, pattern, pattern}};
}

Filter productFilter(const ProductSearch& search) {
    const std::string text = trimmed(search.text);
    if (text.empty())
        return {};
    const std::string pattern = containsPattern(text);
    return {" WHERE name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\'", {pattern, pattern}};
}

// The conditions besides the text, on the documents' own columns.
Filter documentConditions(const DocumentSearch& search) {
    Filter f;
    const auto exactly = [&](const char* condition, const std::optional<std::string>& value) {
        if (!value)
            return;
        f.where += std::string(" AND ") + condition;
        f.params.emplace_back(*value);
    };
    exactly("i.document_type = ?", search.documentType);
    exactly("i.status = ?", search.status);
    exactly("i.date_created >= ?", search.dateFrom);
    exactly("i.date_created <= ?", search.dateTo);
    return f;
}

// "i.id IN (...)" naming each id.
Filter idsCondition(const std::vector<std::int64_t>& ids) {
    Filter f{"i.id IN (", {}};
    for (std::size_t n = 0; n < ids.size(); ++n) {
        f.where += n == 0 ? "?" : ", ?";
        f.params.emplace_back(ids[n]);
    }
    f.where += ")";
    return f;
}

// As the engine reads LIMIT and OFFSET: a negative offset counts as 0, a negative limit as
// no limit.
RowRange bounded(RowRange range) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    range.offset = std::max<std::int64_t>(range.offset, 0);
    range.limit =
        range.limit < 0 ? most - range.offset : std::min(range.limit, most - range.offset);
    return range;
}

std::vector<Value> withRange(std::vector<Value> params, RowRange range) {
    params.emplace_back(range.limit);
    params.emplace_back(range.offset);
    return params;
}

constexpr const char* listedFrom = " FROM invoices i JOIN customers c ON c.id = i.customer_id";

// One page of the listed documents that meet the condition, in the search's order.
std::vector<ListedDocument> listedPage(SqliteCursor& cursor, const Filter& condition,
                                       const DocumentSearch& search, RowRange range) {
    const auto rows =
        cursor
            .execute(std::string("SELECT ") + LISTED_DOCUMENT_COLUMNS + listedFrom + " WHERE 1" +
                         (condition.where.empty() ? "" : " AND " + condition.where) +
                         orderClause(search.sort, search.direction) + " LIMIT ? OFFSET ?",
                     withRange(condition.params, range))
            .fetchall();
    return toRecords<ListedDocument>(rows, listedDocumentFrom);
}

// The listed documents of the ids, in the ids' order.
std::vector<ListedDocument> listedByIds(SqliteCursor& cursor,
                                        const std::vector<std::int64_t>& ids) {
    if (ids.empty())
        return {};
    const Filter f = idsCondition(ids);
    std::unordered_map<std::int64_t, ListedDocument> byId;
    for (const auto& r : cursor
                             .execute(std::string("SELECT ") + LISTED_DOCUMENT_COLUMNS +
                                          listedFrom + " WHERE " + f.where,
                                      f.params)
                             .fetchall())
        byId.emplace(toInt(r.at(0)), listedDocumentFrom(r));
    std::vector<ListedDocument> documents;
    documents.reserve(ids.size());
    for (const std::int64_t id : ids)
        if (const auto found = byId.find(id); found != byId.end())
            documents.push_back(std::move(found->second));
    return documents;
}

} // namespace

void DatabaseManager::createSearchTables() {
    try {
        Transaction tx(conn(), Transaction::Lock::Immediate);
        for (const char* sql : searchIndexes)
            cursor().execute(sql);
        if (!searchTableDue()) // triggers a later build added
            for (const char* sql : searchTriggers)
                cursor().execute(sql);
        tx.commit();
    } catch (const DatabaseError&) {
        // A file that cannot be written to still opens; its lists are only slower to sort,
        // and its documents cannot be found by text.
    }
}

bool DatabaseManager::searchTableDue() {
    return !cursor()
                .execute("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                         "AND name = 'document_search'")
                .fetchone()
                .has_value();
}

// The table, its rows and its triggers in the caller's commit: a search table left empty by
// a failed fill would stay empty. The rows go in runs of ids, to report progress.
void DatabaseManager::fillSearchTables(const std::function<void(std::int64_t lastId)>& progress) {
    constexpr std::int64_t run = 20000;
    cursor().execute(createSearchTable);
    const std::int64_t last = lastDocumentId();
    for (std::int64_t from = 0; from < last; from += run) {
        cursor().execute(std::string(fillSearchTable) + " WHERE i.id > ? AND i.id <= ?",
                         {from, from + run});
        progress(std::min(from + run, last));
    }
    for (const char* sql : searchTriggers)
        cursor().execute(sql);
}

std::int64_t DatabaseManager::countCustomers(const CustomerSearch& search) {
    const Filter f = customerFilter(search);
    return toInt(
        cursor().execute("SELECT COUNT(*) FROM customers" + f.where, f.params).fetchone()->at(0));
}

std::vector<Customer> DatabaseManager::searchCustomers(const CustomerSearch& search,
                                                       RowRange range) {
    const Filter f = customerFilter(search);
    return toRecords<Customer>(
        cursor()
            .execute(std::string("SELECT ") + CUSTOMER_COLUMNS + " FROM customers" + f.where +
                         orderBy(customerColumn(search.sort), search.direction, "id") +
                         " LIMIT ? OFFSET ?",
                     withRange(f.params, range))
            .fetchall(),
        customerFrom);
}

std::int64_t DatabaseManager::countProducts(const ProductSearch& search) {
    const Filter f = productFilter(search);
    return toInt(
        cursor().execute("SELECT COUNT(*) FROM products" + f.where, f.params).fetchone()->at(0));
}

std::vector<Product> DatabaseManager::searchProducts(const ProductSearch& search, RowRange range) {
    const Filter f = productFilter(search);
    return toRecords<Product>(
        cursor()
            .execute(std::string("SELECT ") + PRODUCT_COLUMNS + " FROM products" + f.where +
                         orderBy(productColumn(search.sort), search.direction, "id") +
                         " LIMIT ? OFFSET ?",
                     withRange(f.params, range))
            .fetchall(),
        productFrom);
}

std::int64_t DatabaseManager::countDocuments(const DocumentSearch& search) {
    followData();
    if (!trimmed(search.text).empty() || !documentConditions(search).where.empty())
        return foundDocuments(search).count();
    // The engine counts a table's rows without reading them.
    return toInt(cursor().execute("SELECT COUNT(*) FROM invoices").fetchone()->at(0)) -
           orphans().count();
}

std::vector<ListedDocument> DatabaseManager::searchDocuments(const DocumentSearch& search,
                                                             RowRange asked) {
    followData();
    const RowRange range = bounded(asked);
    const bool descending = search.direction == SortDirection::Descending;
    if (trimmed(search.text).empty() && documentConditions(search).where.empty()) {
        if (range.offset + range.limit <= shallowRows)
            return listedPage(cursor(), {}, search, range);
        return listedByIds(cursor(), deepPage(search, range));
    }
    const SearchHits found = foundDocuments(search);
    if (found.empty())
        return {};
    if (found.count() <= namedHits)
        return listedPage(cursor(), idsCondition(found.ids()), search, range);
    return listedByIds(cursor(), search.sort == DocumentSort::Added
                                     ? found.page(range.offset, range.limit, descending)
                                     : found.pageOf(documentOrder(search.sort), range.offset,
                                                    range.limit, descending));
}

std::vector<std::int64_t> DatabaseManager::deepPage(const DocumentSearch& search, RowRange range) {
    const bool descending = search.direction == SortDirection::Descending;
    std::vector<std::int64_t> page;
    if (searchCache_.hasOrder(static_cast<int>(search.sort)) ||
        (search.sort != DocumentSort::Customer && !orphans().empty())) {
        // The rows' ids straight from the kept order.
        const auto& ids = documentOrder(search.sort);
        const auto total = static_cast<std::int64_t>(ids.size());
        for (std::int64_t n = range.offset; n < std::min(total, range.offset + range.limit); ++n)
            page.push_back(ids[static_cast<std::size_t>(descending ? total - 1 - n : n)]);
        return page;
    }
    // Every document is listed, or the order leaves out those that are not: the ids of the
    // page from the order's index alone, walked from the nearer end. Past the middle the
    // reverse order is walked, so that no page walks more than half of the documents.
    const std::int64_t total = countDocuments(search);
    const std::int64_t end = std::min(total, range.offset + range.limit);
    if (range.offset >= end)
        return page;
    const bool fromBack = total - end < range.offset;
    const SortDirection walk =
        descending != fromBack ? SortDirection::Descending : SortDirection::Ascending;
    cursor().eachInteger(idsStatement(search.sort, walk) + " LIMIT ? OFFSET ?",
                         {end - range.offset, fromBack ? total - end : range.offset},
                         [&](std::int64_t id) { page.push_back(id); });
    if (fromBack)
        std::reverse(page.begin(), page.end());
    return page;
}

void DatabaseManager::followData() {
    sqlite3* db = conn().handle();
    const bool newConnection =
        searchCache_.follow(db, toInt(cursor().execute("PRAGMA data_version").fetchone()->at(0)),
                            sqlite3_total_changes64(db));
    // The indexes a deep page or a large result walks, a few MB each at a million documents,
    // stay in memory between keys and pages instead of being read from the file again: the
    // engine's own cache holds 2 MB unless told.
    if (newConnection)
        cursor().execute("PRAGMA cache_size = -65536");
}

const SearchHits& DatabaseManager::orphans() {
    return searchCache_.set("orphans", [&] { return orphanDocuments(cursor()); });
}

const std::vector<std::int64_t>& DatabaseManager::documentOrder(DocumentSort sort) {
    return searchCache_.order(static_cast<int>(sort), [&] {
        const SearchHits& gone = orphans();
        std::vector<std::int64_t> ids;
        cursor().eachInteger(idsStatement(sort, SortDirection::Ascending), {},
                             [&](std::int64_t id) {
                                 if (!gone.contains(id))
                                     ids.push_back(id);
                             });
        return ids;
    });
}

SearchHits DatabaseManager::foundDocuments(const DocumentSearch& search) {
    const std::string text = trimmed(search.text);
    const Filter conditions = documentConditions(search);
    SearchHits found;
    if (!text.empty())
        found = searchCache_.set("text\n" + text, [&] {
            SearchHits hits = textHits(cursor(), text);
            hits.remove(orphans());
            return hits;
        });
    if (conditions.where.empty())
        return found;
    std::string key = "where" + conditions.where;
    // Each value with its length, so that no two sets of values can give the same key.
    for (const Value& v : conditions.params) {
        const std::string text = toText(v);
        key += "\n" + std::to_string(text.size()) + ":" + text;
    }
    const SearchHits& matching = searchCache_.set(key, [&] {
        SearchHits hits;
        cursor().eachInteger("SELECT i.id FROM invoices i WHERE 1" + conditions.where,
                             conditions.params, [&](std::int64_t id) { hits.insert(id); });
        hits.remove(orphans());
        return hits;
    });
    if (text.empty())
        return matching;
    found.keepOnly(matching);
    return found;
}

} // namespace corvanta
