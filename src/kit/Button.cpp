#include "kit/Button.h"

#include "kit/PaintedColor.h"

#include <QPainter>

namespace corvanta {

Button::Button(QWidget* parent, const QString& text, const QString& fill, const QString& textColor)
    : QAbstractButton(parent)
    , fill_(fill)
    , text_(textColor) {
    setText(text);
    setFont(arial_font(10));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Button::setFillColor(const QString& color) {
    setPaintedColor(*this, fill_, color);
}

void Button::setHoverColor(const QString& color) {
    setPaintedColor(*this, hover_, color);
}

void Button::setTextColor(const QString& color) {
    setPaintedColor(*this, text_, color);
}

void Button::setCornerRadius(int radius) {
    radius_ = radius;
    update();
}

QString Button::fillColor() const {
    return fill_;
}

QString Button::textColor() const {
    return text_;
}

QSize Button::sizeHint() const {
    // The toolkit's default button is 140 x 28; longer texts widen it.
    QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    return {std::max(140, textSize.width() + 24), std::max(28, textSize.height() + 10)};
}

QColor Button::currentFill() const {
    if (fill_ == TRANSPARENT) {
        if (!hovered_)
            return {};
        return hover_.isEmpty() ? QColor(128, 128, 128, 40) : QColor(hover_);
    }
    if (fill_.isEmpty())
        return hovered_ ? theme_colors().buttonHover : theme_colors().button;
    if (!hovered_)
        return QColor(fill_);
    return hover_.isEmpty() ? QColor(fill_).darker(115) : QColor(hover_);
}

QColor Button::currentTextColor() const {
    return text_.isEmpty() ? theme_colors().buttonText : QColor(text_);
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (QColor fill = currentFill(); fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? fill.darker(110) : fill);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }
    QColor textColor = currentTextColor();
    if (!isEnabled())
        textColor.setAlpha(128);
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void Button::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Button::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace corvanta
