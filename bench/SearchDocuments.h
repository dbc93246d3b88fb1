#pragma once

// The store the search benchmarks type into: customers whose names hold quotes, %, _, & and
// letters beyond A-Z, and documents numbered as the program numbers them.

#include "database/DatabaseManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvanta::bench {

// Adds `customers` customers with names drawn from a list of first and last names, then
// `documents` documents of all four types and three statuses spread over two years and the
// customers, with amounts of every size; commits.
void addSearchDocuments(DatabaseManager& db, std::int64_t customers, std::int64_t documents);

// What the document search benchmarks type, one word after another: numbers, names with
// quotes, %, & and letters beyond A-Z, an amount, and words nothing matches.
const std::vector<std::string>& documentSearchWords();

} // namespace corvanta::bench
