#include "views/CellLabel.h"

#include <QPainter>

namespace corvanta {

namespace {
// Enough for a few letters and the ellipsis.
constexpr int narrowest = 28;
} // namespace

CellLabel::CellLabel(QWidget* parent, const QString& text, int columnWidth, const QString& color,
                     Give give)
    : Label(parent, text, arial_font(10), color)
    , columnWidth_(columnWidth)
    , give_(give) {
    setMaximumWidth(columnWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only a name may end in "…"; a figure keeps room for its whole text.
    setElided(give == Name);
    setToolTip(text);
}

QSize CellLabel::sizeHint() const {
    return {columnWidth_, Label::sizeHint().height()};
}

QSize CellLabel::minimumSizeHint() const {
    // A pixel or two beyond the advance: the ellipsis test works on unrounded widths.
    const int whole = fontMetrics().horizontalAdvance(text()) + 2;
    const int least = give_ == Name ? narrowest : whole;
    return {std::min(columnWidth_, least), Label::minimumSizeHint().height()};
}

void CellLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
    painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

} // namespace corvanta
