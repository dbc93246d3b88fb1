/*
 * Lays out cells in columns and works out how the columns shrink when the row is too narrow.
 * columnWidths() is the centre: a row with a header returns the header's widths, any other row
 * computes them from its own width, and layoutCells() places the cells by the result. A header
 * emits columnsChanged() when its width or a least width changes, and the rows following it lay
 * themselves out again.
 */
#include "kit/ColumnRow.h"

#include <QResizeEvent>

#include <algorithm>
#include <numeric>

namespace corvanta {

namespace {
// A cell that places its own children, without a layout, has no size hint: its own
// height counts.
int cellHeight(const QWidget* cell) {
    const QSize hint = cell->sizeHint();
    return hint.isValid() ? hint.height() : cell->height();
}
} // namespace

// least_ is sized from the member widths_, which is declared earlier and so already filled; the
// parameter has been moved from by then.
ColumnRow::ColumnRow(QWidget* parent, std::vector<int> widths, int pad, const QString& fill,
                     int cornerRadius)
    : Frame(parent, fill, cornerRadius)
    , widths_(std::move(widths))
    , pad_(pad)
    , least_(widths_.size(), 0) {}

void ColumnRow::addCell(QWidget* cell) {
    cell->setParent(this);
    cells_.push_back(cell);
    layoutCells();
}

void ColumnRow::followColumnsOf(ColumnRow* header) {
    // A QPointer: once the header is destroyed it reads as null and the row goes back to its own
    // widths.
    header_ = header;
    connect(header, &ColumnRow::columnsChanged, this, &ColumnRow::layoutCells);
    layoutCells();
}

void ColumnRow::keepWidth(std::size_t column) {
    kept_.push_back(column);
    layoutCells();
}

void ColumnRow::giveWayFirst(std::size_t column, int floor) {
    first_ = column;
    // The floor is capped at the column's own width, so giving way can never widen it. An unknown
    // column throws std::out_of_range.
    firstFloor_ = std::min(floor, widths_.at(column));
    layoutCells();
}

void ColumnRow::keepAtLeast(std::size_t column, int least) {
    // Every refill sets it again; the rows need laying out only when it moves.
    if (least_.at(column) == least)
        return;
    least_.at(column) = least;
    // The least width counts in sizeHint(), so a surrounding layout has to ask again.
    updateGeometry();
    layoutCells();
    emit columnsChanged();
}

bool ColumnRow::keepsWidth(std::size_t column) const {
    return std::find(kept_.begin(), kept_.end(), column) != kept_.end();
}

std::vector<int> ColumnRow::columnWidths() const {
    if (header_)
        return header_->columnWidths();
    std::vector<int> shrunk = naturalWidths();
    int kept = 0;
    int natural = 0;
    for (std::size_t i = 0; i < shrunk.size(); ++i)
        (keepsWidth(i) ? kept : natural) += shrunk[i];
    // Room for the columns that may shrink, after padding and kept columns. Widths 150, 100, 200
    // with pad 10, the last one kept, in a row of 460 px: 460 - 60 - 200 = 200 for a natural 250.
    const int room = width() - 2 * pad_ * int(shrunk.size()) - kept;
    if (room >= natural)
        return shrunk;
    const int give =
        first_ ? std::max(0, shrunk[*first_] - std::max(firstFloor_, least_[*first_])) : 0;
    // With a floor of 80 the first column can give 70, so the missing 50 comes from it alone: 100,
    // 100, 200. At 400 px 110 are missing, so it drops to 80 and shrinkAlike() fits 80 and 100
    // into 140.
    if (natural - room <= give) {
        shrunk[*first_] -= natural - room;
        return shrunk;
    }
    // The first column is down to its floor: from there on every column shrinks alike.
    if (first_)
        shrunk[*first_] -= give;
    shrinkAlike(shrunk, room);
    return shrunk;
}

std::vector<int> ColumnRow::naturalWidths() const {
    std::vector<int> widths = widths_;
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = std::max(widths[i], least_[i]);
    return widths;
}

void ColumnRow::shrinkAlike(std::vector<int>& widths, int room) const {
    std::vector<bool> held(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i)
        held[i] = keepsWidth(i);
    // A column that would fall below its least width holds there, and the others share
    // what is left: at most one round per column.
    for (bool again = true; again;) {
        again = false;
        int heldWidth = 0;
        int shrinking = 0;
        // Kept columns are left out of both sums because `room` already excludes them.
        for (std::size_t i = 0; i < widths.size(); ++i)
            if (!keepsWidth(i))
                (held[i] ? heldWidth : shrinking) += widths[i];
        const double scale = shrinking > 0 ? std::max(0, room - heldWidth) / double(shrinking) : 0;
        // Stops at the first column that has to hold, since that makes the scale out of date. For
        // 80 and 100 in 140 with a least width of 90 for the second: 100 * 0.78 is too little, so
        // it holds at 90 and the first becomes 50.
        for (std::size_t i = 0; i < widths.size() && !again; ++i) {
            if (!held[i] && int(widths[i] * scale) < least_[i]) {
                widths[i] = least_[i];
                held[i] = again = true;
            }
        }
        if (!again)
            for (std::size_t i = 0; i < widths.size(); ++i)
                if (!held[i])
                    widths[i] = int(widths[i] * scale);
    }
}

QSize ColumnRow::sizeHint() const {
    int height = 0;
    for (const QWidget* cell : cells_)
        height = std::max(height, cellHeight(cell));
    const std::vector<int> widths = naturalWidths();
    const int natural = std::accumulate(widths.begin(), widths.end(), 0);
    return {natural + 2 * pad_ * int(widths.size()), height};
}

QSize ColumnRow::minimumSizeHint() const {
    // A width of 0 lets a layout make the row narrower than its columns, which is when they
    // shrink.
    return {0, sizeHint().height()};
}

void ColumnRow::resizeEvent(QResizeEvent* event) {
    Frame::resizeEvent(event);
    layoutCells();
    // A change of height alone leaves the widths as they are, so the following rows need no new
    // layout.
    if (event->oldSize().width() != event->size().width())
        emit columnsChanged();
}

void ColumnRow::layoutCells() {
    const std::vector<int> widths = columnWidths();
    int x = 0;
    // A cell's index is its column, and cells beyond the last width are not placed. Widths 150,
    // 100, 200 with pad 10 start at x = 10, 180 and 300.
    for (std::size_t i = 0; i < cells_.size() && i < widths.size(); ++i) {
        QWidget* cell = cells_[i];
        const int h = std::min(height(), cellHeight(cell));
        x += pad_;
        cell->setGeometry(x, (height() - h) / 2, widths[i], h);
        x += widths[i] + pad_;
    }
}

} // namespace corvanta
