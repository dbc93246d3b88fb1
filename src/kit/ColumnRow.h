#pragma once

// A row of cells standing in columns, left to right: each cell gets its column's width and
// `pad` px on either side, and is centred in the row's height. When the row is narrower
// than its columns need, every width shrinks in the same proportion, so that all columns
// stay in view; elided labels (Label::setElided) then end in "…" with their whole text in
// the tooltip.
//
// Rows under a header take the header's widths, so that they line up with it however wide
// each row is (a list's rows lose the width of its scroll bar). A column may keep its width
// (a cell of buttons, which must stay whole), and one column may give way first, down to a
// floor, before all the others shrink with it; and a column may keep at least the width
// its texts need (a document number, an amount), so that only the others shrink below it:
//
//     auto* header = new ColumnRow(page, {150, 100, 200}, 10, colors["header_bg"]);
//     auto* row = new ColumnRow(list->body(), {150, 100, 200}, 10, colors["bg_tertiary"]);
//     row->followColumnsOf(header);
//     row->addCell(cell); // in column order
//     header->keepWidth(2); // set on the header: its rows take its widths
//     header->giveWayFirst(0, 80);
//     header->keepAtLeast(1, widestNumber);

#include "kit/Frame.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace corvanta {

class ColumnRow : public Frame {
    Q_OBJECT
public:
    ColumnRow(QWidget* parent, std::vector<int> widths, int pad, const QString& fill = {},
              int cornerRadius = 0);

    // The next column's cell; it becomes a child of the row.
    void addCell(QWidget* cell);
    void followColumnsOf(ColumnRow* header);
    // The column never shrinks; the others share what is left.
    void keepWidth(std::size_t column);
    // The column alone narrows, down to `floor` px, before the others shrink with it.
    void giveWayFirst(std::size_t column, int floor);
    // The column is never narrower than `least` px, wider than its width if need be; a
    // new value replaces the last one.
    void keepAtLeast(std::size_t column, int least);

    // The widths the columns have now, after any shrinking.
    std::vector<int> columnWidths() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void columnsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool keepsWidth(std::size_t column) const;
    std::vector<int> naturalWidths() const;
    // Shrinks the columns that are neither kept nor at their least width alike, until
    // they fit in `room`.
    void shrinkAlike(std::vector<int>& widths, int room) const;
    void layoutCells();

    std::vector<int> widths_;
    int pad_;
    std::vector<QWidget*> cells_;
    std::vector<std::size_t> kept_;
    std::optional<std::size_t> first_;
    int firstFloor_ = 0;
    std::vector<int> least_;
    QPointer<ColumnRow> header_;
};

} // namespace corvanta
