/*
 * Builds typed records from query rows by column position, so a change to a column list in the
 * header needs the same change here.
 */
#include "database/Records.h"

#include <algorithm>
#include <stdexcept>

namespace corvanta {

std::string unitOrDefault(const Value& stored) {
    std::string unit = toText(stored);
    return unit.empty() ? defaultUnitCode : unit;
}

Customer customerFrom(const Row& r) {
    // Column 5 is read as optional to keep NULL apart from text; columns 7 to 10 fill the nested
    // postal address.
    return {toInt(r.at(0)),  toText(r.at(1)),
            toText(r.at(2)), toText(r.at(3)),
            toText(r.at(4)), toOptionalText(r.at(5)),
            toText(r.at(6)), {toText(r.at(7)), toText(r.at(8)), toText(r.at(9)), toText(r.at(10))}};
}

Product productFrom(const Row& r) {
    return {toInt(r.at(0)),  toText(r.at(1)), toText(r.at(2)),
            toReal(r.at(3)), toText(r.at(4)), unitOrDefault(r.at(5))};
}

ListedDocument listedDocumentFrom(const Row& r) {
    return {toInt(r.at(0)),  toText(r.at(1)), toText(r.at(2)), toText(r.at(3)),
            toText(r.at(4)), toReal(r.at(5)), toText(r.at(6))};
}

std::size_t RawTable::column(const std::string& name) const {
    // The match is exact and case-sensitive, and the first of two equal names wins.
    const auto found = std::find(columns.begin(), columns.end(), name);
    if (found == columns.end())
        throw std::out_of_range("No column " + name);
    return static_cast<std::size_t>(found - columns.begin());
}

} // namespace corvanta
