#include "database/Records.h"

#include <algorithm>
#include <stdexcept>

namespace corvanta {

std::string unitOrDefault(const Value& stored) {
    std::string unit = toText(stored);
    return unit.empty() ? defaultUnitCode : unit;
}

std::size_t RawTable::column(const std::string& name) const {
    const auto found = std::find(columns.begin(), columns.end(), name);
    if (found == columns.end())
        throw std::out_of_range("No column " + name);
    return static_cast<std::size_t>(found - columns.begin());
}

} // namespace corvanta
