#include "kit/ColumnRow.h"

#include <QResizeEvent>

#include <algorithm>
#include <numeric>

namespace corvanta {

ColumnRow::ColumnRow(QWidget* parent, std::vector<int> widths, int pad, const QString& fill,
                     int cornerRadius)
    : Frame(parent, fill, cornerRadius)
    , widths_(std::move(widths))
    , pad_(pad) {}

void ColumnRow::addCell(QWidget* cell) {
    cell->setParent(this);
    cells_.push_back(cell);
    layoutCells();
}

void ColumnRow::followColumnsOf(ColumnRow* header) {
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
    firstFloor_ = std::min(floor, widths_.at(column));
    layoutCells();
}

bool ColumnRow::keepsWidth(std::size_t column) const {
    return std::find(kept_.begin(), kept_.end(), column) != kept_.end();
}

std::vector<int> ColumnRow::columnWidths() const {
    if (header_)
        return header_->columnWidths();
    int kept = 0;
    int natural = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i)
        (keepsWidth(i) ? kept : natural) += widths_[i];
    const int room = width() - 2 * pad_ * int(widths_.size()) - kept;
    std::vector<int> shrunk = widths_;
    if (room >= natural)
        return shrunk;
    const int give = first_ ? widths_[*first_] - firstFloor_ : 0;
    if (natural - room <= give) {
        shrunk[*first_] -= natural - room;
        return shrunk;
    }
    // The first column is down to its floor: from there on every column shrinks alike.
    if (first_)
        shrunk[*first_] = firstFloor_;
    const int rest = natural - give;
    const double scale = rest > 0 ? std::max(0, room) / double(rest) : 0.0;
    for (std::size_t i = 0; i < shrunk.size(); ++i)
        if (!keepsWidth(i))
            shrunk[i] = int(shrunk[i] * scale);
    return shrunk;
}

QSize ColumnRow::sizeHint() const {
    int height = 0;
    for (const QWidget* cell : cells_)
        height = std::max(height, cell->sizeHint().height());
    const int natural = std::accumulate(widths_.begin(), widths_.end(), 0);
    return {natural + 2 * pad_ * int(widths_.size()), height};
}

QSize ColumnRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ColumnRow::resizeEvent(QResizeEvent* event) {
    Frame::resizeEvent(event);
    layoutCells();
    if (event->oldSize().width() != event->size().width())
        emit columnsChanged();
}

void ColumnRow::layoutCells() {
    const std::vector<int> widths = columnWidths();
    int x = 0;
    for (std::size_t i = 0; i < cells_.size() && i < widths.size(); ++i) {
        QWidget* cell = cells_[i];
        const int h = std::min(height(), cell->sizeHint().height());
        x += pad_;
        cell->setGeometry(x, (height() - h) / 2, widths[i], h);
        x += widths[i] + pad_;
    }
}

} // namespace corvanta
