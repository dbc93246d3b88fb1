#include "views/SummaryCard.h"

#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/Palette.h"
#include "kit/Placement.h"

namespace corvanta {

Frame* create_summary_card(QWidget* parent, const Palette& colors, const QString& title,
                           const QString& value, const QString& color) {
    auto* card = new Frame(parent, colors["card_bg"], 10);
    card->setFixedHeight(100);
    QVBoxLayout* content = vstack(card);
    content->setAlignment(Qt::AlignTop);
    place(content, new Label(card, title, arial_font(12), colors["text_muted"]), {0, 15, 0, 5},
          Qt::AlignHCenter);
    auto* valueLabel = new Label(card, value, arial_font(20, true), color);
    valueLabel->setObjectName("value");
    place(content, valueLabel, {}, Qt::AlignHCenter);
    return card;
}

} // namespace corvanta
