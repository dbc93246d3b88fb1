#pragma once

// Thin scroll bars in the palette's colours: no arrow buttons and no groove, only a rounded
// thumb that stands out against `bg_secondary` in both modes and darkens under the mouse.
// The kit's scrolling widgets (RowList, ScrollableFrame, ComboBox) give it to their bars.
//
//     ScrollBarStyle::apply(scrollArea->verticalScrollBar());

#include <QProxyStyle>

class QScrollBar;

namespace corvanta {

class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The bar is 12 px thick; its thumb 8 px, never shorter than 32 px.
    static constexpr int THICKNESS = 12;

    // One style shared by every bar, owned by the application.
    static void apply(QScrollBar* bar);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    ScrollBarStyle();
};

} // namespace corvanta
