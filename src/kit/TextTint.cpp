#include "kit/TextTint.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace corvanta {

namespace {

double channelLuminance(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& c) {
    return 0.2126 * channelLuminance(c.redF()) + 0.7152 * channelLuminance(c.greenF()) +
           0.0722 * channelLuminance(c.blueF());
}

// Points at 96 dots per inch, as the pages' fonts are given; a pixel size counts as given.
double pixelSize(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

// In whole 8-bit channels, as the colour is handed out.
QColor withLightness(const QColor& hsl, double lightness) {
    const QColor rgb =
        QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness)).toRgb();
    return QColor(rgb.red(), rgb.green(), rgb.blue());
}

// The tint of the text's hue and saturation nearest to it in lightness that reaches the
// contrast on the background; the colour itself where it already does.
QString tintReaching(const QColor& text, const QColor& behind, double needed) {
    if (contrast_ratio(text, behind) >= needed)
        return text.name();
    // Luminance grows with HSL lightness at a fixed hue and saturation, so the lightness
    // that just reaches the contrast is found by halving the interval towards black (on a
    // light background) or white (on a dark one).
    const QColor hsl = text.toHsl();
    const bool darken =
        contrast_ratio(QColor(Qt::black), behind) >= contrast_ratio(QColor(Qt::white), behind);
    double near = hsl.lightnessF();
    double far = darken ? 0.0 : 1.0;
    for (int step = 0; step < 24; ++step) {
        const double middle = (near + far) / 2;
        (contrast_ratio(withLightness(hsl, middle), behind) >= needed ? far : near) = middle;
    }
    // Whole channels may round a hair below: step on towards black or white until it holds.
    QColor tint = withLightness(hsl, far);
    const double step = darken ? -1.0 / 255 : 1.0 / 255;
    for (double l = far; contrast_ratio(tint, behind) < needed && l > 0 && l < 1;) {
        l = std::clamp(l + step, 0.0, 1.0);
        tint = withLightness(hsl, l);
    }
    return tint.name();
}

} // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double needed_contrast(const QFont& font) {
    const double px = pixelSize(font);
    // A hair below the round figures: 14 pt bold is 18.666 px.
    const bool large = px >= 23.99 || (font.bold() && px >= 18.66);
    return large ? 3.0 : 4.5;
}

QString text_tint(const QString& color, const QString& background, const QFont& font) {
    const double needed = needed_contrast(font);
    // Lists ask for the same few tints row after row.
    thread_local QHash<QString, QString> tints;
    const QString key = color + '|' + background + '|' + QString::number(needed);
    if (const auto found = tints.constFind(key); found != tints.cend())
        return *found;
    QString tint = tintReaching(QColor(color), QColor(background), needed);
    tints.insert(key, tint);
    return tint;
}

} // namespace corvanta
