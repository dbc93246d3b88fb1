#pragma once

// The summary card of the dashboard and the reports page: a title over a large value on a
// rounded `card_bg` frame 100 px high, whatever its content. The value label is the card's
// child named "value"; the pages change only its text after building.
//
//     Frame* card = create_summary_card(row, colors, "Total Revenue", "$0.00",
//                                       colors["accent_green"]);
//     place(cards, card, Pad::xy(5, 0), {}, 1);

#include <QString>

class QWidget;

namespace corvanta {

class Frame;
class Palette;

Frame* create_summary_card(QWidget* parent, const Palette& colors, const QString& title,
                           const QString& value, const QString& color);

} // namespace corvanta
