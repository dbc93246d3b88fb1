#pragma once

// Text in a palette colour that stays readable on the colour behind it. The palette's
// status and type colours are made for fills, buttons and chart bars; as text on a row or
// card they can fall below what the eye needs. A text takes a tint of the same hue, darker
// on a light background and lighter on a dark one, just enough to reach the contrast its
// size needs (4.5:1, or 3:1 for large text), and the palette colour itself where that
// already reaches it:
//
//     auto* status = new Label(row, "Unpaid", arial_font(10),
//                              text_tint(colors["accent_red"], colors["bg_tertiary"]));

#include "kit/Appearance.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace corvanta {

// The contrast of two opaque colours, from 1 (the same) to 21 (black on white), by their
// relative luminance as the web's accessibility guidelines define it.
double contrast_ratio(const QColor& a, const QColor& b);

// 3 for large text (18.66 px bold, 24 px regular and larger), 4.5 for any other.
double needed_contrast(const QFont& font);

// `color` if its contrast on `background` reaches what the font needs; else the tint of its
// hue and saturation nearest to it in lightness that does, as "#rrggbb".
QString text_tint(const QString& color, const QString& background,
                  const QFont& font = arial_font(10));

} // namespace corvanta
