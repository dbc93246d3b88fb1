#pragma once

#include "common/CsvReader.h"
#include "database/TransferRecords.h"

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace corvanta {

// A row of the file that cannot be imported, and why, in words for the user.
struct ImportProblem {
    std::size_t line = 0;
    std::string reason;
    bool operator==(const ImportProblem&) const = default;
};

// What a file of customers or products would import. The file's header names its columns,
// in any letter case and order; columns this program does not know are listed and left
// out. The import is all or nothing: it may go ahead only when every row is sound.
template <class Row> struct ImportPreview {
    std::vector<std::string> unknownColumns; // as the header spells them
    std::vector<Row> rows;                   // every sound row, in the file's order
    std::vector<std::size_t> lines;          // each sound row's line in the file
    std::vector<ImportProblem> problems;     // every row that cannot be imported

    bool importable() const { return problems.empty() && !rows.empty(); }
};

using CustomerImportPreview = ImportPreview<NewCustomer>;
using ProductImportPreview = ImportPreview<NewProduct>;

// Customers: "name" is needed; "phone", "email" (or "e-mail"), "address" and "tax_pin" (or
// "tax pin") are taken when present. Products: "name" and "price" are needed, "description"
// is taken when present; the price is a number with '.' as the decimal mark. Throws
// CsvError for a file that cannot be read as CSV, an empty one, one without the needed
// columns and one that names a column twice.
CustomerImportPreview previewCustomerImport(std::istream& in);
ProductImportPreview previewProductImport(std::istream& in);

// The same on a file; CsvError also when it cannot be opened.
CustomerImportPreview previewCustomerImportFile(const std::filesystem::path& file);
ProductImportPreview previewProductImportFile(const std::filesystem::path& file);

} // namespace corvanta
