/*
 * Reads a CSV of customers or products into a preview and changes nothing in the store. The header
 * is matched to known column names first, and a file whose header does not serve is refused with
 * an exception. After that each record becomes either a typed row or a problem with its line and
 * reason, so one bad record does not hide the others. Customers and products share this path and
 * differ in their column names, the columns they need and the function that builds a row.
 */
#include "database/CsvImport.h"

#include "common/Formatting.h"
#include "common/PathText.h"
#include "common/Platform.h"

#include <cerrno>
#include <cmath>
#include <map>
#include <optional>
#include <system_error>

namespace corvanta {

namespace {

// Removes spaces and tabs only. For "  a b " the first kept position is 2 and the last is 4, so
// three characters remain: "a b". Text that is entirely blank gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Changes A to Z alone, whatever the locale, so the bytes of UTF-8 letters outside ASCII stay
// intact.
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The program's name for each header spelling it knows.
using Aliases = std::map<std::string, std::string>;

// The keys must be in lower case, because header cells are lowered before the lookup. The values
// are the names customerFrom() asks for.
const Aliases customerColumns = {
    {"name", "name"},       {"phone", "phone"},     {"email", "email"},     {"e-mail", "email"},
    {"address", "address"}, {"tax_pin", "tax_pin"}, {"tax pin", "tax_pin"},
};

const Aliases productColumns = {
    {"name", "name"},
    {"description", "description"},
    {"price", "price"},
};

// Where each known column is in the records.
class Columns {
public:
    template <class Row>
    Columns(const CsvRecord& header, const Aliases& aliases, ImportPreview<Row>& preview) {
        for (std::size_t i = 0; i < header.fields.size(); ++i) {
            const std::string spelled = trimmed(header.fields[i]);
            const auto known = aliases.find(asciiLower(spelled));
            if (known == aliases.end()) {
                // A blank header cell is ignored without being listed, as a trailing separator
                // would produce one.
                if (!spelled.empty())
                    preview.unknownColumns.push_back(spelled);
                continue;
            }
            // Two spellings of one column collide here as well: a header with both "Email" and
            // "E-mail" is refused, since it would be unclear which cell to take.
            if (!positions_.emplace(known->second, i).second)
                throw CsvError("The column \"" + known->second + "\" appears twice in the header.");
        }
        // Unknown and blank columns count towards the width too, so their cells are not taken for
        // surplus ones.
        width_ = header.fields.size();
    }

    bool has(const std::string& name) const { return positions_.contains(name); }

    // An absent column and a record too short to reach it both read as empty, so callers treat
    // them like an empty cell.
    std::string value(const CsvRecord& record, const std::string& name) const {
        const auto found = positions_.find(name);
        if (found == positions_.end() || found->second >= record.fields.size())
            return {};
        return trimmed(record.fields[found->second]);
    }

    // A record with text beyond the header's columns was most likely split at a separator
    // inside a field that should have been quoted.
    std::optional<std::string> misfit(const CsvRecord& record) const {
        // Blank surplus cells are accepted. Under a header of three columns, a fourth cell holding
        // text is a misfit, while an empty fourth cell is not.
        for (std::size_t i = width_; i < record.fields.size(); ++i)
            if (!trimmed(record.fields[i]).empty())
                return "it has " + std::to_string(record.fields.size()) +
                       " fields, the header has " + std::to_string(width_);
        return std::nullopt;
    }

private:
    std::map<std::string, std::size_t> positions_;
    std::size_t width_ = 0;
};

// Must run before preview(), which takes the first record as the header without checking that
// there is one.
CsvTable requireRecords(CsvTable table) {
    if (table.records.empty())
        throw CsvError("The file is empty.");
    return table;
}

void requireColumn(const Columns& columns, const std::string& name) {
    if (!columns.has(name))
        throw CsvError("The file has no \"" + name + "\" column.");
}

// Builds the preview for either kind of row. The function passed as make returns a row, or nothing
// after setting reason; that reason is what the user is shown.
template <class Row, class Make>
ImportPreview<Row> preview(const CsvTable& table, const Aliases& aliases,
                           std::initializer_list<const char*> needed, Make make) {
    ImportPreview<Row> result;
    // Also fills the list of unknown columns in result, so it has to come before the rows are
    // handled.
    const Columns columns(table.records.front(), aliases, result);
    for (const char* name : needed)
        requireColumn(columns, name);
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const CsvRecord& record = table.records[r];
        std::string reason;
        // The width is tested before any cell is used, because in a record split at the wrong
        // place the values may sit under the wrong columns.
        if (auto misfit = columns.misfit(record))
            reason = *misfit;
        else if (auto row = make(columns, record, reason)) {
            // Row and line number are added together, so the same index in both lists means the
            // same record.
            result.rows.push_back(std::move(*row));
            result.lines.push_back(record.line);
            continue;
        }
        result.problems.push_back({record.line, reason});
    }
    // A file with nothing but bad rows is not refused here: its problems are returned for the user
    // to read.
    if (result.rows.empty() && result.problems.empty())
        throw CsvError("The file has a header but no rows.");
    return result;
}

std::optional<NewCustomer> customerFrom(const Columns& columns, const CsvRecord& record,
                                        std::string& reason) {
    NewCustomer c{columns.value(record, "name"), columns.value(record, "phone"),
                  columns.value(record, "email"), columns.value(record, "address"), std::nullopt};
    // The column is known to exist by now, but the cell in this record can still be empty.
    if (c.name.empty()) {
        reason = "the name is missing";
        return std::nullopt;
    }
    // An empty cell is no PIN: nothing to seal.
    if (auto pin = columns.value(record, "tax_pin"); !pin.empty())
        c.tax_pin = std::move(pin);
    return c;
}

std::optional<NewProduct> productFrom(const Columns& columns, const CsvRecord& record,
                                      std::string& reason) {
    NewProduct p{columns.value(record, "name"), columns.value(record, "description"), 0};
    if (p.name.empty()) {
        reason = "the name is missing";
        return std::nullopt;
    }
    const std::string price = columns.value(record, "price");
    const auto parsed = parseTypedNumber(price);
    // Infinity and not-a-number are refused even if they parse, since neither can serve as a
    // price.
    if (!parsed || !std::isfinite(*parsed)) {
        reason = price.empty() ? "the price is missing"
                               : "the price \"" + price + "\" is not a number (e.g., 50.00)";
        return std::nullopt;
    }
    p.price = *parsed;
    return p;
}

// Opened in binary mode so that the reader gets the file's bytes unchanged, line endings included.
// The table is read completely before the file goes out of scope.
CsvTable readFile(const std::filesystem::path& file) {
    const platform::UniqueFile in = platform::openFile(file, "rb");
    if (!in)
        throw CsvError("Cannot open " + utf8Text(file) + ": " +
                       std::generic_category().message(errno));
    return requireRecords(readCsv(in.get()));
}

} // namespace

CustomerImportPreview previewCustomerImport(std::istream& in) {
    return preview<NewCustomer>(requireRecords(readCsv(in)), customerColumns, {"name"},
                                customerFrom);
}

ProductImportPreview previewProductImport(std::istream& in) {
    return preview<NewProduct>(requireRecords(readCsv(in)), productColumns, {"name", "price"},
                               productFrom);
}

CustomerImportPreview previewCustomerImportFile(const std::filesystem::path& file) {
    return preview<NewCustomer>(readFile(file), customerColumns, {"name"}, customerFrom);
}

ProductImportPreview previewProductImportFile(const std::filesystem::path& file) {
    return preview<NewProduct>(readFile(file), productColumns, {"name", "price"}, productFrom);
}

} // namespace corvanta
