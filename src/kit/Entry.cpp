/*
 * Styles a QLineEdit through its font and palette, and converts between QString and UTF-8
 * std::string at get() and set(). The colour getters read the palette back, so they also report a
 * theme colour that setColors() left alone.
 */
#include "kit/Entry.h"

#include "kit/Appearance.h"

namespace corvanta {

Entry::Entry(QWidget* parent, const QString& placeholder)
    : QLineEdit(parent) {
    setFont(arial_font(10));
    setPlaceholderText(placeholder);
    setMinimumHeight(28);
}

void Entry::setColors(const QString& background, const QString& text) {
    QPalette p = palette();
    if (!background.isEmpty())
        p.setColor(QPalette::Base, QColor(background));
    if (!text.isEmpty()) {
        QColor color(text);
        p.setColor(QPalette::Text, color);
        // Alpha 128 of 255 draws the placeholder at about half the strength of typed text.
        color.setAlpha(128);
        p.setColor(QPalette::PlaceholderText, color);
    }
    setPalette(p);
}

QString Entry::backgroundColor() const {
    return palette().color(QPalette::Base).name();
}

QString Entry::textColor() const {
    return palette().color(QPalette::Text).name();
}

std::string Entry::get() const {
    return text().toStdString();
}

void Entry::set(const std::string& text) {
    setText(QString::fromStdString(text));
}

} // namespace corvanta
