/*
 * Builds a card of two centred labels, a title over a bold figure, each tinted against the card's
 * background, and hands it back for the caller to place.
 */
#include "views/SummaryCard.h"

#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Palette.h"
#include "kit/Placement.h"
#include "kit/TextTint.h"

namespace corvanta {

Frame* create_summary_card(QWidget* parent, const Palette& colors, const QString& title,
                           const QString& value, const QString& color) {
    auto* card = new Frame(parent, colors["card_bg"], 10);
    card->setFixedHeight(100);
    QVBoxLayout* content = vstack(card);
    content->setAlignment(Qt::AlignTop);
    // The label and text_tint() are given the same font, so the tint is worked out for the text as
    // shown; change both together.
    place(content,
          new Label(card, title, arial_font(12),
                    text_tint(colors["text_muted"], colors["card_bg"], arial_font(12))),
          {0, 15, 0, 5}, Qt::AlignHCenter);
    // The card's colour is its figure's hue, in a tint that reads on the card.
    auto* valueLabel = new Label(card, value, arial_font(20, true),
                                 text_tint(color, colors["card_bg"], arial_font(20, true)));
    valueLabel->setObjectName("value");
    place(content, valueLabel, {}, Qt::AlignHCenter);
    return card;
}

} // namespace corvanta
