#include "kit/Button.h"

#include "kit/KeyboardFocus.h"
#include "kit/PaintedColor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace corvanta {

namespace {

constexpr int iconGap = 8;

bool isEmoji(char32_t c) {
    return c >= 0x1F000 || (c >= 0x2190 && c <= 0x2BFF);
}

// "📊 Dashboard" -> {"📊", "Dashboard"}; a text without a leading emoji stays whole.
struct IconText {
    QString icon;
    QString text;
};

IconText splitIcon(const QString& text) {
    const qsizetype space = text.indexOf(' ');
    if (space <= 0)
        return {{}, text};
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : text.at(0).unicode();
    if (!isEmoji(first))
        return {{}, text};
    return {text.left(space), text.mid(space + 1)};
}

// The emoji's box as tall as the text's: the font's line height in pixels, a little more
// because the emoji glyph leaves a margin inside its box.
QFont iconFont(const QFont& textFont) {
    return emoji_font(QFontMetrics(textFont).height() + 1);
}

// Emoji are square: their box is as wide as the font is high. Measuring the glyph instead
// would decode its colour bitmap before the window can first be shown.
int iconWidth(const QFont& textFont) {
    return QFontMetrics(textFont).height() + 1;
}

} // namespace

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
    // A button of fixed size needs no measuring: lists hold hundreds of them.
    if (minimumSize() == maximumSize())
        return minimumSize();
    // The toolkit's default button is 140 x 28; longer texts widen it.
    const IconText parts = splitIcon(text());
    QSize textSize = fontMetrics().size(Qt::TextSingleLine, parts.text);
    if (!parts.icon.isEmpty())
        textSize.rwidth() += iconWidth(font()) + iconGap;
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
    const IconText parts = splitIcon(text());
    if (parts.icon.isEmpty()) {
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        paintIconAndText(painter, parts.icon, parts.text);
    }
    paintFocusRing(painter);
}

void Button::paintIconAndText(QPainter& painter, const QString& icon, const QString& label) {
    const QFont emoji = iconFont(font());
    const int side = iconWidth(font());
    const int textWidth = fontMetrics().horizontalAdvance(label);
    // Icon and text are centred together, as the whole text would be.
    const int left = (width() - side - iconGap - textWidth) / 2;
    // A light disc behind the emoji keeps a blue one ("👥") readable on a blue button.
    const QRect iconBox(left, 0, side, height());
    const int disc = std::min(height() - 6, side + 5);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawEllipse(QRectF(iconBox.center().x() + 0.5 - disc / 2.0,
                               iconBox.center().y() + 0.5 - disc / 2.0, disc, disc));
    painter.restore();
    painter.setFont(emoji);
    painter.drawText(iconBox, Qt::AlignCenter, icon);
    painter.setFont(font());
    painter.drawText(QRect(left + side + iconGap, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label);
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
