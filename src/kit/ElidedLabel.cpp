/*
 * The full text lives in full_ while the label's own text holds only what fits, so text() may
 * return a shortened string. The constructor and later resizes both end in elide(), which cuts
 * from full_ and not from text(); a label that widens therefore regains what it had lost.
 */
#include "kit/ElidedLabel.h"

#include <QFontMetrics>

namespace corvanta {

ElidedLabel::ElidedLabel(QWidget* parent, const QString& text, int width, const QFont& font,
                         const QString& color)
    : Label(parent, text, font, color)
    , full_(text)
    , width_(width) {
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setMaximumWidth(width);
    resize(width, height());
    elide();
}

// Its own width whatever the text, so that rows of different texts give way alike.
QSize ElidedLabel::sizeHint() const {
    return {width_, Label::sizeHint().height()};
}

// Width 0 lets a layout squeeze the label below width_.
QSize ElidedLabel::minimumSizeHint() const {
    return {0, Label::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    Label::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width());
    if (shown != text())
        setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

} // namespace corvanta
