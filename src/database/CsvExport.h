#pragma once

#include "common/SystemServices.h"

#include <filesystem>
#include <ostream>

namespace corvanta {

class CsvWriter;
class DatabaseManager;

// What a CSV export writes: one row per record under a header row, amounts with '.' as
// the decimal mark and dates as stored (YYYY-MM-DD).
enum class CsvExportKind {
    Customers, // name, phone, email, address and, when asked for, tax_pin in plain text
    Products,  // name, description, price
    Documents, // one row per document with its customer's name and its sums
    LineItems, // one row per line item with its document's number
};

struct CsvExportOptions {
    // The customers' tax PINs are written unsealed, readable by anyone with the file; only
    // when the user has agreed to that.
    bool includeTaxPins = false;
};

// Writes the export to `out`, reading the store in pages; `progress` hears the bytes
// written against an estimate of the total, which grows exact by the end. Throws what the
// store throws, and InvalidToken for a tax PIN that does not unseal.
void writeCsvExport(DatabaseManager& db, CsvExportKind kind, std::ostream& out,
                    const CsvExportOptions& options = {}, const ProgressReporter& progress = {});

// The same through a writer of the caller's.
void writeCsvExport(DatabaseManager& db, CsvExportKind kind, CsvWriter& writer,
                    const CsvExportOptions& options = {}, const ProgressReporter& progress = {});

// The same into a file, readable by its owner only, that appears whole or not at all; throws
// std::runtime_error when it cannot be written.
void writeCsvExportFile(DatabaseManager& db, CsvExportKind kind, const std::filesystem::path& file,
                        const CsvExportOptions& options = {},
                        const ProgressReporter& progress = {});

} // namespace corvanta
