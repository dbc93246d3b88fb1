#pragma once

// A frame whose content scrolls vertically. Put rows into body() through bodyLayout(); they
// stack from the top. For lists that can grow long use RowList, which builds only the rows
// in view.
//
//     auto* list = new ScrollableFrame(page, colors["bg_secondary"]);
//     list->setMinimumHeight(150);
//     place(list->bodyLayout(), row, Pad::xy(0, 2));
//     list->clear(); // before a refill

#include "kit/Frame.h"

class QScrollArea;
class QVBoxLayout;

namespace corvanta {

class ScrollableFrame : public Frame {
    Q_OBJECT
public:
    explicit ScrollableFrame(QWidget* parent, const QString& fill = {},
                             int cornerRadius = PANEL_RADIUS);

    Frame* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QScrollArea* scrollArea() const { return area_; }

    // Destroys every row in the body.
    void clear();

private:
    QScrollArea* area_;
    Frame* body_;
    QVBoxLayout* bodyLayout_;
};

} // namespace corvanta
