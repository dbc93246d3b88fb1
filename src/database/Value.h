#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvanta {

// One dynamically typed value of a result row, as the engine stored it.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// A result row: positional values in the order the query names its columns.
using Row = std::vector<Value>;

inline bool isNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Integer, or a real truncated toward zero; 0 for null and text.
std::int64_t toInt(const Value& v);
// Real, or an integer widened; 0.0 for null and text.
double toReal(const Value& v);
// The text as stored; numbers in their shortest decimal form; empty for null.
std::string toText(const Value& v);
// As toText, but null stays absent.
std::optional<std::string> toOptionalText(const Value& v);

// Absent becomes NULL, for binding optional arguments.
Value nullable(const std::optional<std::int64_t>& v);
Value nullable(const std::optional<std::string>& v);

// Amounts, quantities, prices, rates and discounts are stored only when finite: the engine
// keeps an infinity, which then spoils every sum, and turns NaN into NULL. Throws
// std::invalid_argument("Amounts must be finite numbers") when any value is not.
void requireFiniteAmounts(std::initializer_list<double> values);

// Each row made into a record by `make`, in order.
template <class Record, class Make>
std::vector<Record> toRecords(const std::vector<Row>& rows, Make make) {
    std::vector<Record> records;
    records.reserve(rows.size());
    for (const Row& row : rows)
        records.push_back(make(row));
    return records;
}

} // namespace corvanta
