/*
 * Shows plain text in a palette colour and, once setElided() is on, paints a shortened copy when
 * the text is too wide. The stored text is never cut, so text() stays whole. updateElision()
 * decides whether a cut is needed and keeps the answer in cut_, which paintEvent() and isElided()
 * read.
 */
#include "kit/Label.h"

#include <QPainter>
#include <QStyle>

namespace corvanta {

Label::Label(QWidget* parent, const QString& text, const QFont& font, const QString& color)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    if (!color.isEmpty())
        setTextColor(color);
}

void Label::setTextColor(const QString& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(color));
    setPalette(p);
}

QString Label::textColor() const {
    return palette().color(QPalette::WindowText).name();
}

void Label::setElided(bool elided) {
    elide_ = elided;
    updateGeometry();
    updateElision();
}

bool Label::isElided() const {
    return cut_;
}

// QLabel's own hint would keep a layout from making the label narrower than its text, so width 0
// is reported while eliding.
QSize Label::minimumSizeHint() const {
    if (!elide_)
        return QLabel::minimumSizeHint();
    return {0, QLabel::minimumSizeHint().height()};
}

void Label::paintEvent(QPaintEvent* event) {
    if (!elide_ || !cut_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateElision();
}

void Label::updateElision() {
    // The comparison is strict: a 120 px text fits a 120 px wide area and is cut at 119.
    const bool cut = elide_ && fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    if (cut == cut_)
        return;
    cut_ = cut;
    setToolTip(cut ? text() : QString());
    update();
}

} // namespace corvanta
