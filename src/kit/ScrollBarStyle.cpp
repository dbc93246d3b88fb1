/*
 * Draws scroll bars as a bare rounded thumb without arrows or track and leaves other controls to
 * the Fusion style. thumbSpan() turns the bar's range, page step and position into pixels.
 * subControlRect() uses it for the areas the mouse acts on, and drawComplexControl() takes the
 * thumb from there, so what is painted and what can be grabbed stay in step.
 */
#include "kit/ScrollBarStyle.h"

#include "kit/Palette.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace corvanta {

namespace {

constexpr int thumbThickness = 8;
constexpr int thumbMinimum = 32;

// Where the thumb lies along the bar: its start and length, in pixels from the bar's start.
std::pair<int, int> thumbSpan(const QStyleOptionSlider& bar, int length) {
    // The thumb is to the bar what a page is to the whole content: length 540, page step 540 and
    // range 4860 give 540 * 540 / 5400 = 54 px. The 64-bit arithmetic keeps the product from
    // overflowing an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int thumb = length;
    if (range > 0)
        thumb = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
    // A very long list would shrink the thumb to nothing, so it is held at 32 px or more. On a bar
    // shorter than that the lower limit becomes the bar's length, since std::clamp needs its
    // limits in order.
    thumb = std::clamp(thumb, std::min(thumbMinimum, length), length);
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - thumb, bar.upsideDown);
    return {start, thumb};
}

QRect along(const QStyleOptionSlider& bar, int start, int length) {
    const QRect r = bar.rect;
    return bar.orientation == Qt::Horizontal ? QRect(r.left() + start, r.top(), length, r.height())
                                             : QRect(r.left(), r.top() + start, r.width(), length);
}

} // namespace

ScrollBarStyle::ScrollBarStyle()
    : QProxyStyle(QStyleFactory::create("Fusion")) {}

void ScrollBarStyle::apply(QScrollBar* bar) {
    // setStyle() does not take ownership, so one style serves all the bars and belongs to the
    // application object, which must exist by the first call.
    static ScrollBarStyle* shared = [] {
        auto* style = new ScrollBarStyle;
        style->setParent(qApp);
        return style;
    }();
    bar->setStyle(shared);
    // Makes Qt repaint the bar when the pointer enters or leaves it, which the hover shade relies
    // on.
    bar->setAttribute(Qt::WA_Hover);
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return THICKNESS;
    case PM_ScrollBarSliderMin:
        return thumbMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl part, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const int length = bar->orientation == Qt::Horizontal ? bar->rect.width() : bar->rect.height();
    const auto [start, thumb] = thumbSpan(*bar, length);
    // The three parts meet without a gap: a 54 px thumb at 243 in a 540 px bar leaves 0 to 243
    // before it and 297 to 540 after it.
    switch (part) {
    case SC_ScrollBarSlider:
        return along(*bar, start, thumb);
    case SC_ScrollBarSubPage:
        return along(*bar, 0, start);
    case SC_ScrollBarAddPage:
        return along(*bar, start + thumb, length - start - thumb);
    case SC_ScrollBarGroove:
        return bar->rect;
    default:
        return {}; // no arrow buttons
    }
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum == bar->minimum)
        return;
    // text_muted, half see-through: light grey on white, mid grey on #2d2d2d.
    QColor thumb(get_current_colors()["text_muted"]);
    const bool onThumb = bar->activeSubControls & SC_ScrollBarSlider;
    const bool pressed = onThumb && (bar->state & State_Sunken);
    const bool hovered = bar->state & State_MouseOver;
    thumb.setAlpha(pressed ? 220 : hovered ? 170 : 120);

    QRectF body = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    const qreal inset = (THICKNESS - thumbThickness) / 2.0;
    body = bar->orientation == Qt::Horizontal ? body.adjusted(1, inset, -1, -inset)
                                              : body.adjusted(inset, 1, -inset, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(thumb);
    painter->drawRoundedRect(body, thumbThickness / 2.0, thumbThickness / 2.0);
    painter->restore();
}

} // namespace corvanta
