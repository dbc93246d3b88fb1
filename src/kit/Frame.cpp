/*
 * Paints a filled, bordered rectangle from a few stored values. The colour setters pass their text
 * through parseColor(), where an invalid QColor stands for "paint nothing", and then call update()
 * so that paintEvent() runs again with the new state.
 */
#include "kit/Frame.h"

#include "kit/Placement.h"

#include <QPainter>

namespace corvanta {

namespace {
QColor parseColor(const QString& text) {
    if (text.isEmpty() || text == "transparent")
        return {};
    return QColor(text);
}
} // namespace

Frame::Frame(QWidget* parent, const QString& fill, int cornerRadius)
    : QWidget(parent)
    , fill_(parseColor(fill))
    , radius_(cornerRadius) {}

// The pointer is kept, so later calls add to the same layout.
QVBoxLayout* Frame::column() {
    if (!column_)
        column_ = vstack(this);
    return column_;
}

void Frame::setFillColor(const QString& color) {
    fill_ = parseColor(color);
    update();
}

QString Frame::fillColor() const {
    return fill_.isValid() ? fill_.name() : QString();
}

void Frame::setCornerRadius(int radius) {
    radius_ = radius;
    update();
}

void Frame::setBorder(int width, const QString& color) {
    borderWidth_ = width;
    border_ = parseColor(color);
    update();
}

void Frame::paintEvent(QPaintEvent*) {
    bool drawBorder = borderWidth_ > 0 && border_.isValid();
    if (!fill_.isValid() && !drawBorder)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, radius_ > 0);
    painter.setPen(drawBorder ? QPen(border_, borderWidth_) : Qt::NoPen);
    painter.setBrush(fill_.isValid() ? QBrush(fill_) : Qt::NoBrush);
    // A pen is centred on its outline, so half of it would fall outside the widget. With a border
    // of 2 on a 100 px wide frame the outline runs from 1 to 99 and the stroke covers 0 to 2 and
    // 98 to 100.
    qreal inset = drawBorder ? borderWidth_ / 2.0 : 0;
    QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (radius_ > 0)
        painter.drawRoundedRect(area, radius_, radius_);
    else
        painter.drawRect(area);
}

} // namespace corvanta
