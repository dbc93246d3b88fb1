#pragma once

// The stored documents most benchmarks time their queries and pages on.

#include "database/DatabaseManager.h"

#include <cstdint>
#include <string>

namespace corvanta::bench {

// Adds `customers` customers, then `documents` documents of all four types and three
// statuses, spread over the customers and over the `spanDays` days up to today and numbered
// prefix + i; one statement per table so that a large store fills quickly. Nothing is
// committed, and the store's figures are left to be built (DatabaseManager::rebuild_figures).
void addMixedDocuments(DatabaseManager& db, std::int64_t documents, std::int64_t customers,
                       const std::string& prefix, std::int64_t spanDays);

} // namespace corvanta::bench
