#include "database/SearchHits.h"

#include "database/DatabaseError.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace corvanta {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

void isHit(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* hits = static_cast<const SearchHits*>(sqlite3_user_data(context));
    sqlite3_result_int(context, hits->contains(sqlite3_value_int64(args[0])) ? 1 : 0);
}

// Each row of the statement, its parameter bound, read straight from the engine: a result
// row of values per id would cost more than the search itself on a large result.
template <class Each>
void eachRow(sqlite3* db, const char* sql, const std::string* parameter, Each each) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(raw);
    if (parameter && sqlite3_bind_text64(raw, 1, parameter->data(), parameter->size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        each(raw);
    if (rc != SQLITE_DONE)
        throw DatabaseError::fromEngine(db);
}

void setBit(std::vector<std::uint64_t>& bits, std::int64_t id) {
    if (id < 0)
        return;
    const auto word = static_cast<std::size_t>(id / 64);
    if (word >= bits.size())
        bits.resize(word + 1, 0);
    bits[word] |= std::uint64_t{1} << (id % 64);
}

bool hasBit(const std::vector<std::uint64_t>& bits, std::int64_t id) {
    if (id < 0)
        return false;
    const auto word = static_cast<std::size_t>(id / 64);
    return word < bits.size() && (bits[word] >> (id % 64) & 1) != 0;
}

} // namespace

void SearchHits::load(sqlite3* db, const std::vector<Source>& sources) {
    ids_.clear();
    bits_.clear();
    std::vector<std::uint64_t> customers;
    bool customersRead = false;
    for (const Source& source : sources)
        eachRow(db, source.sql, &source.parameter, [&](sqlite3_stmt* row) {
            if (sqlite3_column_count(row) > 1) {
                if (!customersRead) {
                    eachRow(db, "SELECT id FROM customers", nullptr, [&](sqlite3_stmt* c) {
                        setBit(customers, sqlite3_column_int64(c, 0));
                    });
                    customersRead = true;
                }
                if (sqlite3_column_type(row, 1) == SQLITE_NULL ||
                    !hasBit(customers, sqlite3_column_int64(row, 1)))
                    return;
            }
            ids_.push_back(sqlite3_column_int64(row, 0));
        });
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());

    for (const std::int64_t id : ids_)
        setBit(bits_, id);
}

void SearchHits::attach(sqlite3* db) const {
    // Not usable from triggers or views: only this program's own statements ask it.
    if (sqlite3_create_function_v2(db, "corvanta_search_hit", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   const_cast<SearchHits*>(this), isHit, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
}

bool SearchHits::contains(std::int64_t id) const {
    return hasBit(bits_, id);
}

} // namespace corvanta
