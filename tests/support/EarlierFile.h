#pragma once

#include <filesystem>

namespace corvanta::testing {

// A database file as the first build of the program wrote it, with `documents` invoices
// (numbered INV-00001 on, the i-th of total i + 0.25) of three customers: Alice Smith, Bob
// Jones (every third document, from the first) and Carol White. No summaries, no search
// table, none of the later columns.
void writeEarlierFile(const std::filesystem::path& file, int documents);

} // namespace corvanta::testing
