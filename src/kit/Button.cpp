#include "kit/Button.h"

#include "kit/KeyboardFocus.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace corvanta {

Button::Button(QWidget* parent, const QString& text, const QString& fill, const QString& textColor)
    : QAbstractButton(parent)
    , fill_(fill)
    , text_(textColor) {
    setText(text);
    setFont(arial_font(10));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Button::setFillColor(const QString& color) {
    fill_ = color;
    update();
}

void Button::setHoverColor(const QString& color) {
    hover_ = color;
    update();
}

void Button::setTextColor(const QString& color) {
    text_ = color;
    update();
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
    paintFocusRing(painter);
}

void Button::paintFocusRing(QPainter& painter) const {
    if (!hasFocus() || !keyboardFocus_)
        return;
    // Inside the body and in the text colour, which stands out against every fill the
    // pages use, in both modes.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(currentTextColor(), 2));
    painter.setBrush(Qt::NoBrush);
    const qreal inner = std::max(0, radius_ - 2);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), inner, inner);
    painter.restore();
}

void Button::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = keyboard_focus_after(event->reason(), keyboardFocus_);
    QAbstractButton::focusInEvent(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key; Enter presses the focused button too, as it does in
    // the desktop's dialogs.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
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
