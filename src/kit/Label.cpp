#include "kit/Label.h"

namespace corvanta {

Label::Label(QWidget* parent, const QString& text, const QFont& font, const QString& color)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    if (!color.isEmpty())
        setTextColor(color);
}

void Label::setTextColor(const QString& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(color));
    setPalette(p);
}

QString Label::textColor() const {
    return palette().color(QPalette::WindowText).name();
}

} // namespace corvanta
