#pragma once

// A one-line label of a given width that gives way when its row is too narrow: it shows as
// much of its text as fits, ending in an ellipsis, and the whole text is then its tooltip.
// Cells of the same width in rows of the same width stay in line, since each row gives
// way alike.
//
//     auto* name = new ElidedLabel(row, customer, 150, arial_font(10), colors["text-primary"]);

#include "kit/Label.h"

namespace corvanta {

class ElidedLabel : public Label {
    Q_OBJECT
public:
    ElidedLabel(QWidget* parent, const QString& text, int width, const QFont& font,
                const QString& color = {});

    // The whole text, whatever part of it shows.
    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString full_;
    int width_;
};

} // namespace corvanta
