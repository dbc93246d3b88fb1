#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace corvanta {

// The documents a text search finds, held in memory for the statements that list them:
// the SQL function corvanta_search_hit(id) tells whether a document is among them. With it
// a list walks the index of its order and stops after one page, instead of sorting every
// document found; asking the full-text table about one document at a time would be far
// slower than this set.
class SearchHits {
public:
    // One statement that gives document ids, with its one text parameter. A second column
    // is the document's customer: documents whose customer is gone are left out, as the
    // lists leave them out (faster here than a lookup per row in the statement).
    struct Source {
        const char* sql;
        std::string parameter;
    };

    // Replaces the set by every id the statements give.
    void load(sqlite3* db, const std::vector<Source>& sources);
    // Registers the function on the connection, reading this set; again before each
    // statement, as the connection may have been opened anew since.
    void attach(sqlite3* db) const;

    // In ascending order.
    const std::vector<std::int64_t>& ids() const { return ids_; }
    bool contains(std::int64_t id) const;

private:
    std::vector<std::int64_t> ids_;
    std::vector<std::uint64_t> bits_;
};

} // namespace corvanta
