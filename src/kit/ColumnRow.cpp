#include "kit/ColumnRow.h"

#include <QResizeEvent>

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

double ColumnRow::scale() const {
    if (header_)
        return header_->scale();
    const int natural = std::accumulate(widths_.begin(), widths_.end(), 0);
    const int room = width() - 2 * pad_ * int(widths_.size());
    if (natural <= 0 || room >= natural)
        return 1.0;
    return std::max(0, room) / double(natural);
}

std::vector<int> ColumnRow::columnWidths() const {
    const double s = scale();
    std::vector<int> shrunk;
    for (int w : widths_)
        shrunk.push_back(int(w * s));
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
