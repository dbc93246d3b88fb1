/*
 * Holds the light and dark colour tables and picks between them by the appearance mode at the
 * moment of the call. Lookups go by key text, so the two tables must carry the same keys: one
 * found in a single table would throw in the other mode. The tables are built during static
 * initialisation and stay constant afterwards.
 */
#include "kit/Palette.h"

#include "kit/Appearance.h"

#include <stdexcept>

namespace corvanta {

Palette::Palette(std::map<std::string, QString, std::less<>> colors)
    : colors_(std::move(colors)) {}

// The map's std::less<> lets find() take the string_view as it is; a std::string is built only for
// the error text. The reference stays valid as long as the palette does.
const QString& Palette::operator[](std::string_view key) const {
    auto it = colors_.find(key);
    if (it == colors_.end())
        throw std::out_of_range("no palette colour named " + std::string(key));
    return it->second;
}

const Palette LIGHT_COLORS({
    {"bg_primary", "#f5f5f5"},
    {"bg_secondary", "#ffffff"},
    {"bg_tertiary", "#e8e8e8"},
    {"text-primary", "#1a1a1a"},
    {"text_secondary", "#4a4a4a"},
    {"text_muted", "#757575"},
    {"accent_blue", "#2B7CB9"},
    {"accent_green", "#28a745"},
    {"accent_red", "#dc3545"},
    {"accent_orange", "#fd7e14"},
    {"border_color", "#d0d0d0"},
    {"header_bg", "#e0e0e0"},
    {"card_bg", "#ffffff"},
    {"input_bg", "#ffffff"},
});

const Palette DARK_COLORS({
    {"bg_primary", "#1a1a1a"},
    {"bg_secondary", "#2d2d2d"},
    {"bg_tertiary", "#3d3d3d"},
    {"text-primary", "#ffffff"},
    {"text_secondary", "#e0e0e0"},
    {"text_muted", "#a0a0a0"},
    {"accent_blue", "#2B7CB9"},
    {"accent_green", "#28a745"},
    {"accent_red", "#dc3545"},
    {"accent_orange", "#fd7e14"},
    {"border_color", "#404040"},
    {"header_bg", "#2d2d2d"},
    {"card_bg", "#333333"},
    {"input_bg", "#404040"},
});

const Palette& get_current_colors() {
    return get_appearance_mode() == "Dark" ? DARK_COLORS : LIGHT_COLORS;
}

const QString& status_color(const Palette& colors, std::string_view status) {
    if (status == "Paid")
        return colors["accent_green"];
    if (status == "Unpaid")
        return colors["accent_red"];
    return colors["accent_orange"];
}

} // namespace corvanta
