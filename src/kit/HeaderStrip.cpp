/*
 * Builds a row of bold column titles on top of ColumnRow, which receives the widths while this
 * class adds one label per column in the same order. Title and width must stay paired by position.
 */
#include "kit/HeaderStrip.h"

#include "kit/Appearance.h"
#include "kit/Label.h"

namespace corvanta {

HeaderStrip::HeaderStrip(QWidget* parent, const Palette& colors, const std::vector<Column>& columns,
                         int pad)
    : ColumnRow(parent, widthsOf(columns), pad, colors["header_bg"], PANEL_RADIUS) {
    setFixedHeight(HEIGHT);
    keepApartFromList(this, colors);
    for (const Column& c : columns) {
        auto* title = new Label(this, c.title, arial_font(12, true), colors["text-primary"]);
        // A title wider than its column is cut with an ellipsis.
        title->setElided(true);
        addCell(title);
    }
}

void HeaderStrip::keepApartFromList(Frame* strip, const Palette& colors) {
    if (colors["header_bg"] == colors["bg_secondary"])
        strip->setBorder(1, colors["border_color"]);
}

// Static because it runs in the constructor's initializer list, before the base exists.
std::vector<int> HeaderStrip::widthsOf(const std::vector<Column>& columns) {
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const Column& c : columns)
        widths.push_back(c.width);
    return widths;
}

} // namespace corvanta
