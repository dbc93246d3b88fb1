/*
 * Keeps one appearance mode for the process and derives the theme colours, the application palette
 * and the shared fonts from it. set_appearance_mode() stores the mode first and then, if an
 * application exists, sets style, font and palette from theme_colors(), which reads the stored
 * mode back. The colours are built anew on each call, so code that asks while painting gets those
 * of the current mode.
 */
#include "kit/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace corvanta {

namespace {

std::string& storedMode() {
    // A function-local static is built on first use, so the mode can be read even during the
    // start-up of other static objects.
    static std::string mode = "Light";
    return mode;
}

ThemeColors lightTheme() {
    // The values follow the member order of ThemeColors; all are QColor, so a swapped pair would
    // still compile.
    return {QColor("#ebebeb"), QColor("#dbdbdb"), QColor("#3B8ED0"), QColor("#36719F"),
            QColor("#ffffff"), QColor("#1a1a1a"), QColor("#f9f9fa"), QColor("#979da2")};
}

ThemeColors darkTheme() {
    return {QColor("#242424"), QColor("#2b2b2b"), QColor("#1F6AA5"), QColor("#144870"),
            QColor("#ffffff"), QColor("#dce4ee"), QColor("#343638"), QColor("#565b5e")};
}

QPalette applicationPalette(const ThemeColors& t) {
    QPalette p;
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.entry);
    p.setColor(QPalette::AlternateBase, t.frame);
    p.setColor(QPalette::Text, t.text);
    // The text colour at about half opacity (128 of 255).
    p.setColor(QPalette::PlaceholderText, QColor(t.text.red(), t.text.green(), t.text.blue(), 128));
    p.setColor(QPalette::Button, t.frame);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::Highlight, t.button);
    p.setColor(QPalette::HighlightedText, t.buttonText);
    p.setColor(QPalette::ToolTipBase, t.frame);
    p.setColor(QPalette::ToolTipText, t.text);
    // The bevel shades are factors in percent: the light theme's frame level of 219 becomes about
    // 241 at 110 and stops at 255 at 120.
    p.setColor(QPalette::Light, t.frame.lighter(120));
    p.setColor(QPalette::Midlight, t.frame.lighter(110));
    p.setColor(QPalette::Mid, t.border);
    p.setColor(QPalette::Dark, t.border.darker(120));
    p.setColor(QPalette::Shadow, t.border.darker(160));
    p.setColor(QPalette::Link, t.button);
    return p;
}

} // namespace

void set_appearance_mode(const std::string& mode) {
    storedMode() = mode;
    // Without an application the mode is only remembered; style, font and palette wait for a call
    // made once there is one.
    if (!qApp)
        return;
    // Fusion follows the application palette everywhere, which the platform styles do not.
    if (QApplication::style()->name() != "fusion")
        QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Message boxes and file dialogs take the application's font: Arial, as on the pages.
    // Set once, whatever style the platform started with.
    static const bool fontSet = (QApplication::setFont(arial_font(10)), true);
    (void)fontSet;
    // Comes after setStyle(), since a change of style resets the application palette.
    QApplication::setPalette(applicationPalette(theme_colors()));
    // Kit widgets read the theme while painting; a repaint is all they need.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->update();
}

std::string get_appearance_mode() {
    return storedMode();
}

ThemeColors theme_colors() {
    return get_appearance_mode() == "Dark" ? darkTheme() : lightTheme();
}

QFont arial_font(int pointSize, bool bold) {
    QFont font;
    font.setFamilies({"Arial", "Liberation Sans", "Noto Color Emoji"});
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QFont emoji_font(int pixelSize) {
    QFont font;
    font.setFamilies({"Noto Color Emoji", "Segoe UI Emoji", "Apple Color Emoji"});
    // Pixels rather than points, so that a caller can match a height measured with QFontMetrics.
    font.setPixelSize(pixelSize);
    return font;
}

void fill_window_background(QWidget* window, const QString& color) {
    // Starting from the window's own palette changes the Window role alone. That colour then stays
    // through later changes of the application palette.
    QPalette background = window->palette();
    background.setColor(QPalette::Window, QColor(color));
    window->setPalette(background);
    window->setAutoFillBackground(true);
}

} // namespace corvanta
