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

} // namespace

void SearchHits::load(sqlite3* db, const std::vector<Source>& sources) {
    ids_.clear();
    bits_.clear();
    // Read straight from the engine: a result row of values per id would cost more than
    // the search itself on a large result.
    for (const Source& source : sources) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, source.sql, -1, &raw, nullptr) != SQLITE_OK)
            throw DatabaseError::fromEngine(db);
        std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(raw);
        if (sqlite3_bind_text64(raw, 1, source.parameter.data(), source.parameter.size(),
                                SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
            throw DatabaseError::fromEngine(db);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
            ids_.push_back(sqlite3_column_int64(raw, 0));
        if (rc != SQLITE_DONE)
            throw DatabaseError::fromEngine(db);
    }
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());

    if (!ids_.empty() && ids_.back() > 0) {
        bits_.assign(static_cast<std::size_t>(ids_.back() / 64) + 1, 0);
        for (const std::int64_t id : ids_)
            if (id >= 0)
                bits_[static_cast<std::size_t>(id / 64)] |= std::uint64_t{1} << (id % 64);
    }
}

void SearchHits::attach(sqlite3* db) const {
    // Not usable from triggers or views: only this program's own statements ask it.
    if (sqlite3_create_function_v2(db, "corvanta_search_hit", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   const_cast<SearchHits*>(this), isHit, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw DatabaseError::fromEngine(db);
}

bool SearchHits::contains(std::int64_t id) const {
    if (id < 0)
        return false;
    const auto word = static_cast<std::size_t>(id / 64);
    return word < bits_.size() && (bits_[word] >> (id % 64) & 1) != 0;
}

} // namespace corvanta
