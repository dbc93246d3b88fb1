#pragma once

// A line (or lines) of plain text in one font and colour. Text is never read as HTML, so a
// customer named "<b>x</b>" shows exactly that.
//
//     auto* title = new Label(page, "📊 Dashboard", arial_font(24, true), colors["text-primary"]);
//     auto* cell = new Label(row, name, arial_font(10), colors["text-primary"]);
//     cell->setFixedWidth(150);
//     cell->setElided(true); // narrower than its text: "Jane Doe-Smi…", whole text in the tooltip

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

    // An elided label may be narrower than its text: it ends in "…" then, and its tooltip
    // holds the whole text.
    void setElided(bool elided);
    bool isElided() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElision();

    bool elide_ = false;
    bool cut_ = false;
};

} // namespace corvanta
