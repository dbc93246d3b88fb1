#pragma once

// The order the document lists promise, written out for the tests to compare the store's
// pages with: NULL text (read as "") first, names ignoring the case of A-Z with the
// customer's id next, and the id after every key.

#include "database/DatabaseManager.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace corvanta::testing {

inline std::string foldedAtoZ(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// `documents` in id order, put in the list's order for `sort` and `direction`.
inline std::vector<ListedDocument>
listedOrder(std::vector<ListedDocument> documents, DocumentSort sort, SortDirection direction,
            const std::map<std::string, std::int64_t>& customerIds) {
    using Key = std::tuple<std::string, double, std::int64_t>;
    const auto key = [&](const ListedDocument& d) -> Key {
        switch (sort) {
        case DocumentSort::Number:
            return {d.invoice_number, 0, 0};
        case DocumentSort::Type:
            return {d.document_type, 0, 0};
        case DocumentSort::Date:
            return {d.date_created, 0, 0};
        case DocumentSort::Customer:
            return {foldedAtoZ(d.customer_name), 0, customerIds.at(d.customer_name)};
        case DocumentSort::Amount:
            return {"", d.total_amount, 0};
        case DocumentSort::Status:
            return {d.status, 0, 0};
        case DocumentSort::Added:
            break;
        }
        return {"", 0, 0};
    };
    std::stable_sort(documents.begin(), documents.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    if (direction == SortDirection::Descending)
        std::reverse(documents.begin(), documents.end());
    return documents;
}

} // namespace corvanta::testing
