#pragma once

// The process-wide appearance mode ("Light" or "Dark") and the blue colour theme of the
// widgets that have no colour of their own (navigation buttons, plain buttons, scroll bars,
// message boxes and file dialogs).
//
//     set_appearance_mode("Dark");          // repaints every open widget
//     if (get_appearance_mode() == "Dark") ...
//     label->setFont(arial_font(16, true)); // Arial 16 bold, with emoji fallback

#include <QColor>
#include <QFont>

#include <string>

namespace corvanta {

// Stores the mode and re-themes the whole application. Any text is accepted and read back
// as given; everything but "Dark" looks light.
void set_appearance_mode(const std::string& mode);
std::string get_appearance_mode();

// The blue theme's colours for the current mode.
struct ThemeColors {
    QColor window;      // top-level window background
    QColor frame;       // a frame without a fill of its own, such as the navigation column
    QColor button;      // a button without a fill of its own
    QColor buttonHover; // its hover colour
    QColor buttonText;
    QColor text;
    QColor entry; // a plain entry's background
    QColor border;
};
ThemeColors theme_colors();

// Arial at the given point size; Liberation Sans stands in where Arial is missing and
// Noto Color Emoji draws the emoji of labels such as "📊 Dashboard".
QFont arial_font(int pointSize, bool bold = false);

// The colour emoji font at a pixel size, for an emoji drawn as an icon beside text.
QFont emoji_font(int pixelSize);

// Paints a plain window (a dialog) in one colour, such as `bg_secondary`.
void fill_window_background(QWidget* window, const QString& color);

} // namespace corvanta
