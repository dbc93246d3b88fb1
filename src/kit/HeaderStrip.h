#pragma once

// The strip of column titles above a list: 40 px high, `header_bg`, titles in Arial 12
// bold, corners rounded like every panel. Where `header_bg` equals `bg_secondary` (Dark), a
// rule in `border_color` around the strip keeps it apart from the list below it.
//
//     auto* header = new HeaderStrip(page, colors, {{"Invoice ID", 150}, {"Date", 100}}, 10);
//     row->followColumnsOf(header);

#include "kit/ColumnRow.h"
#include "kit/Palette.h"

#include <vector>

namespace corvanta {

class HeaderStrip : public ColumnRow {
    Q_OBJECT
public:
    struct Column {
        const char* title;
        int width;
    };

    static constexpr int HEIGHT = 40;

    HeaderStrip(QWidget* parent, const Palette& colors, const std::vector<Column>& columns,
                int pad);

    // The rule that keeps a strip in `header_bg` apart from a list in `bg_secondary` where
    // the two colours are the same, for strips laid out by hand.
    static void keepApartFromList(Frame* strip, const Palette& colors);

private:
    static std::vector<int> widthsOf(const std::vector<Column>& columns);
};

} // namespace corvanta
