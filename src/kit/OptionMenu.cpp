/*
 * Combines a button, a text variable and a popup menu. A click opens the menu, a choice goes
 * through pick(), and the variable's changed signal brings the new text back to the button. The
 * button is painted here in full, arrow part included, without calling the base class's
 * paintEvent().
 */
#include "kit/OptionMenu.h"

#include "kit/PaintedColor.h"

#include <QMenu>
#include <QPainter>

namespace corvanta {

OptionMenu::OptionMenu(QWidget* parent, const QStringList& values, TextVariable* variable,
                       Command command)
    : Button(parent, variable->get())
    , values_(values)
    , variable_(variable)
    , command_(std::move(command)) {
    // Covers later changes only; the first text was read from the variable in the initializer
    // list, so variable must not be null.
    connect(variable_, &TextVariable::changed, this, [this](const QString& v) { setText(v); });
    connect(this, &QAbstractButton::clicked, this, &OptionMenu::showMenu);
}

void OptionMenu::setValues(const QStringList& values) {
    values_ = values;
}

void OptionMenu::setColors(const QString& fill, const QString& text) {
    setFillColor(fill);
    setTextColor(text);
}

void OptionMenu::setButtonColor(const QString& color) {
    setPaintedColor(*this, buttonColor_, color);
}

void OptionMenu::setButtonHoverColor(const QString& color) {
    setPaintedColor(*this, buttonHover_, color);
}

void OptionMenu::pick(const QString& value) {
    // The variable is set first, so a command that reads it finds the new value.
    variable_->set(value);
    if (command_)
        command_(value);
}

void OptionMenu::showMenu() {
    QMenu menu(this);
    menu.setFont(font());
    // The action holds its own copy of the value, so it does not depend on values_ staying
    // unchanged while the menu is open.
    for (const QString& value : values_)
        menu.addAction(value, this, [this, value] { pick(value); });
    // The point (0, height()) puts the menu's top left corner at the button's lower left corner.
    menu.exec(mapToGlobal(QPoint(0, height())));
}

void OptionMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int arrowWidth = 28;
    QColor body = currentFill();
    if (body.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    }
    QString arrowText = underMouse() ? buttonHover_ : buttonColor_;
    if (!arrowText.isEmpty()) {
        // Drawing the whole rounded shape under a clip gives the arrow part round right corners
        // and a straight left edge. On a button 140 px wide, only x from 112 to 139 is painted.
        painter.setClipRect(width() - arrowWidth, 0, arrowWidth, height());
        painter.setBrush(QColor(arrowText));
        painter.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
        painter.setClipping(false);
    }
    painter.setPen(currentTextColor());
    painter.setFont(font());
    painter.drawText(rect().adjusted(8, 0, -arrowWidth, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    painter.drawText(QRect(width() - arrowWidth, 0, arrowWidth, height()), Qt::AlignCenter,
                     QStringLiteral("▾"));
    paintFocusRing(painter);
}

} // namespace corvanta
