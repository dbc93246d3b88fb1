#pragma once

// How the document editor reads what was typed: one reading for the preview and for the
// save, so the preview never shows a row, a total or a figure that the save would treat
// otherwise.
//
//     const DraftReading draft = readDraft(rows, tax->get(), discount->get());
//     if (!draft.problems.empty()) { /* name them, save nothing */ }
//     store(draft.lines, *draft.tax_rate, *draft.discount);

#include "database/DatabaseManager.h"
#include "database/DocumentTotals.h"

#include <optional>
#include <string>
#include <vector>

namespace corvanta {

// The texts of one item row as typed.
struct DraftRow {
    std::string product;
    std::string qty;
    std::string price;
    std::string unit = defaultUnitCode;
};

struct RowReading {
    // Nothing typed at all: neither shown as a problem nor saved.
    bool blank = false;
    // Text is typed that the save cannot use (an empty entry is missing, not wrong).
    bool qtyWrong = false;
    bool priceWrong = false;
    // What keeps the row from being saved, "the price is not a number", ...; none when the
    // row is saved.
    std::vector<std::string> problems;
    // The line the save stores, when it stores this row.
    std::optional<LineRecord> line;
};

struct DraftReading {
    std::vector<RowReading> rows;
    std::vector<LineRecord> lines; // the saved rows' lines, in row order
    // "Row 2: the price is not a number", one per row that the save cannot take.
    std::vector<std::string> problems;
    std::optional<double> tax_rate; // nullopt when the text is no finite number
    std::optional<double> discount;
    // Of the saved rows; the tax and the total only when tax rate and discount read.
    DocumentTotals totals;
    bool totalsRead = false;
};

// A quantity or price must be a finite number above zero. An empty tax rate or discount is
// 0; the tax rate may end in "%" ("16%" is 16).
DraftReading readDraft(const std::vector<DraftRow>& rows, const std::string& tax,
                       const std::string& discount);

// The line name a row's product text gives: up to its first " - ".
std::string lineName(const std::string& productText);

} // namespace corvanta
