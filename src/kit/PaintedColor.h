#pragma once

#include <QString>
#include <QWidget>

namespace corvanta {

// Sets one of the colours a hand-painted widget keeps as text and repaints the widget when it
// changed; the recolour walk sets the same colours again on every theme switch.
inline void setPaintedColor(QWidget& widget, QString& field, const QString& color) {
    if (field == color)
        return;
    field = color;
    widget.update();
}

} // namespace corvanta
