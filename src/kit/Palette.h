#pragma once

// The two fixed colour palettes and the rules that pick colours from them.
//
// A page takes its palette once when it is built:
//     colors = get_current_colors();
//     label->setTextColor(colors["text-primary"]);
// and the recolour walk (Page::refresh_colors) takes it again after a theme switch.

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace corvanta {

// One palette: 14 keys mapped to "#rrggbb" texts. Unknown keys throw std::out_of_range,
// so that a mistyped key fails loudly instead of painting black.
class Palette {
public:
    explicit Palette(std::map<std::string, QString, std::less<>> colors);

    const QString& operator[](std::string_view key) const;
    const std::map<std::string, QString, std::less<>>& all() const { return colors_; }

    bool operator==(const Palette& other) const { return colors_ == other.colors_; }

private:
    std::map<std::string, QString, std::less<>> colors_;
};

extern const Palette LIGHT_COLORS;
extern const Palette DARK_COLORS;

// DARK_COLORS in the "Dark" appearance mode, LIGHT_COLORS in any other. Reads the mode at
// every call: never cache the result across a theme switch.
const Palette& get_current_colors();

// accent_green for "Paid", accent_red for "Unpaid", accent_orange for anything else.
const QString& status_color(const Palette& colors, std::string_view status);

// Colours that are the same in both themes.
namespace fixed_colors {
inline const QString BUTTON_TEXT = "#ffffff";
inline const QString MENU_HOVER = "#236b99";
inline const QString DANGER_HOVER = "#c82333";
inline const QString GREY = "#6c757d";
inline const QString DEBUG_RED = "#D9534F";
inline const QString DEBUG_YELLOW = "#FFF3CD";
} // namespace fixed_colors

} // namespace corvanta
