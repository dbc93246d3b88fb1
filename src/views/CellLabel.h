#pragma once

// A cell of a list row: as wide as its column when the row has room. In a narrower panel
// a name cell gives way first, down to a few letters and an ellipsis, while the other
// cells keep room for their whole text. text() and the tooltip keep the whole text.
//
//     auto* name = new CellLabel(row, customer, 180, colors["text-primary"], CellLabel::Name);
//     place(cells, name, Pad::xy(5, 0), Qt::AlignVCenter);

#include "kit/Label.h"

namespace corvanta {

class CellLabel : public Label {
    Q_OBJECT
public:
    enum Give { Name, Figure };

    CellLabel(QWidget* parent, const QString& text, int columnWidth, const QString& color,
              Give give = Figure);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int columnWidth_;
    Give give_;
};

} // namespace corvanta
