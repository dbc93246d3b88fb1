#pragma once

// A plain rectangle that holds other widgets: optional fill, corner radius and border,
// painted in one paintEvent (no style sheet), so that thousands of them stay cheap.
//
//     auto* card = new Frame(row, colors["card_bg"], 10);
//     card->setFixedHeight(100); // keeps that height whatever its content
//     card->setBorder(1, colors["border_color"]);

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace corvanta {

// The kit's one rule for corners: every panel on a page (list areas, header strips, list
// rows) rounds them by this radius; cards keep their own 10 px, and the window's own frames
// (navigation column, content area) stay square.
constexpr int PANEL_RADIUS = 6;

class Frame : public QWidget {
    Q_OBJECT
public:
    // An empty fill (or "transparent") shows whatever lies behind the frame.
    explicit Frame(QWidget* parent = nullptr, const QString& fill = {}, int cornerRadius = 0);

    // Virtual so that the recolour walk reaches subclasses that paint differently.
    virtual void setFillColor(const QString& color);
    QString fillColor() const;

    void setCornerRadius(int radius);
    void setBorder(int width, const QString& color);

    // The column the frame's content is placed in, made (without margins) on first use, so
    // that code adding to a frame later needs no cast of layout().
    QVBoxLayout* column();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_ = nullptr;
    QColor fill_;
    QColor border_;
    int radius_ = 0;
    int borderWidth_ = 0;
};

} // namespace corvanta
