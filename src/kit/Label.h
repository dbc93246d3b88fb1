#pragma once

// A line (or lines) of plain text in one font and colour. Text is never read as HTML, so a
// customer named "<b>x</b>" shows exactly that.
//
//     auto* title = new Label(page, "📊 Dashboard", arial_font(24, true), colors["text-primary"]);
//     auto* cell = new Label(row, name, arial_font(10), colors["text-primary"]);
//     cell->setFixedWidth(150);

#include "kit/Appearance.h"

#include <QLabel>

namespace corvanta {

class Label : public QLabel {
    Q_OBJECT
public:
    // An empty colour keeps the theme's text colour.
    explicit Label(QWidget* parent, const QString& text = {}, const QFont& font = arial_font(10),
                   const QString& color = {});

    virtual void setTextColor(const QString& color);
    QString textColor() const;
};

} // namespace corvanta
