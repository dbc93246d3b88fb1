/*
 * Paints and drives a radio button whose checked state follows a shared TextVariable. A click
 * writes the button's value to the variable, whose changed signal makes each connected button
 * compare the new text with its own value, so choosing one unchecks the others without a button
 * group. The variable must not be null.
 */
#include "kit/RadioButton.h"

#include "kit/Appearance.h"
#include "kit/KeyboardFocus.h"
#include "kit/PaintedColor.h"

#include <QFocusEvent>

#include <QPainter>

namespace corvanta {

namespace {
constexpr int indicatorSize = 22;
constexpr int gap = 8;
} // namespace

RadioButton::RadioButton(QWidget* parent, const QString& text, TextVariable* variable,
                         const QString& value, const QString& fill)
    : QAbstractButton(parent)
    , variable_(variable)
    , value_(value)
    , fill_(fill) {
    setText(text);
    setFont(arial_font(10));
    setCheckable(true);
    setChecked(variable_->get() == value_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(variable_, &TextVariable::changed, this,
            [this](const QString& v) { setChecked(v == value_); });
    // A click on a checkable button toggles it before clicked is emitted, so pressing the one
    // already chosen has just unchecked it. setChecked(true) puts that back even if set()
    // announces nothing for an unchanged value.
    connect(this, &QAbstractButton::clicked, this, [this] {
        variable_->set(value_);
        setChecked(true);
    });
}

void RadioButton::setFillColor(const QString& color) {
    setPaintedColor(*this, fill_, color);
}

void RadioButton::setTextColor(const QString& color) {
    setPaintedColor(*this, text_, color);
}

QString RadioButton::fillColor() const {
    return fill_;
}

QString RadioButton::textColor() const {
    return text_;
}

QSize RadioButton::sizeHint() const {
    QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    return {indicatorSize + gap + textSize.width() + 6, std::max(indicatorSize, textSize.height())};
}

void RadioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ThemeColors theme = theme_colors();
    QColor fill = fill_.isEmpty() ? theme.button : QColor(fill_);
    // A 20 px circle centred in the height: in a 30 px button it runs from y = 5 to 25.
    QRectF circle(1, (height() - indicatorSize) / 2.0 + 1, indicatorSize - 2, indicatorSize - 2);
    if (isChecked()) {
        // A thick ring in the fill colour, as the toolkit draws a chosen radio button.
        painter.setPen(QPen(fill, 6));
        painter.setBrush(Qt::NoBrush);
        // Half the pen's width is taken off each side, so that both rings end at the same 20 px.
        // Here a 14 px path under a 6 px pen leaves a hole of 8 px.
        painter.drawEllipse(circle.adjusted(3, 3, -3, -3));
    } else {
        painter.setPen(QPen(underMouse() ? fill : theme.border, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    painter.setPen(text_.isEmpty() ? theme.text : QColor(text_));
    painter.setFont(font());
    painter.drawText(rect().adjusted(indicatorSize + gap, 0, 0, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    // keyboardFocus_ is not cleared when the focus leaves, so hasFocus() must be tested too.
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(fill, 2));
        painter.setBrush(Qt::NoBrush);
        // Around the label, clear of the indicator.
        painter.drawRoundedRect(QRectF(rect()).adjusted(indicatorSize + gap / 2.0, 1, -1, -1), 4,
                                4);
    }
}

void RadioButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = keyboard_focus_after(event->reason(), keyboardFocus_);
    QAbstractButton::focusInEvent(event);
}

} // namespace corvanta
