/*
 * Shows a long list through a small number of real row widgets, which are moved, built or dropped
 * as the scroll bar's value changes. That value is the pixel offset and the only scroll state:
 * keys, wheel and scrollToRow() act on the bar, its valueChanged calls layoutRows(), and rows_
 * maps each built index to its widget. After a change of count or size updateScrollRange() has to
 * run before layoutRows(), since it may clamp the offset the rows are placed by. A slot, row
 * height plus padding, must be above zero because layoutRows() divides by it.
 */
#include "kit/RowList.h"

#include "kit/KeyboardFocus.h"
#include "kit/Palette.h"
#include "kit/ScrollBarStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace corvanta {

namespace {
// Rows kept built beyond each edge of the view, so that a short scroll shows finished rows.
constexpr int overscan = 4;
constexpr int assumedMinimumHeight = 300;

// Drawn over the rows, which cover the list's own surface; clicks go through it.
class FocusRing : public QWidget {
public:
    FocusRing(QWidget* list, int radius)
        : QWidget(list)
        , radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(get_current_colors()["accent_blue"]), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
    }

private:
    int radius_;
};
} // namespace

RowList::RowList(QWidget* parent, int rowHeight, Pad rowPad, const QString& fill, int cornerRadius)
    : Frame(parent, fill, cornerRadius)
    , rowHeight_(rowHeight)
    , rowPad_(rowPad)
    , canvas_(new Frame(this))
    , bar_(new QScrollBar(Qt::Vertical, this))
    , focusRing_(new FocusRing(this, cornerRadius)) {
    auto* box = hstack(this);
    box->addWidget(canvas_, 1);
    box->addWidget(bar_);
    bar_->hide();
    ScrollBarStyle::apply(bar_);
    setFocusPolicy(Qt::StrongFocus);
    connect(bar_, &QScrollBar::valueChanged, this, [this] { layoutRows(); });
}

void RowList::setRowFactory(RowFactory factory) {
    factory_ = std::move(factory);
}

void RowList::setRowCount(int count) {
    // layoutRows() keeps a row already built for an index, so the old ones must go first or they
    // would go on showing former records. The bar's value is not reset, only clamped to the new
    // range.
    while (!rows_.empty())
        dropRow(rows_.begin());
    count_ = std::max(0, count);
    updateScrollRange();
    layoutRows();
}

QWidget* RowList::row(int index) const {
    auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second;
}

void RowList::scrollToRow(int index) {
    // With 54 px slots row 10 gives 540. The bar clamps a value beyond its range, so rows near the
    // end cannot be brought to the top of the view.
    bar_->setValue(index * slotHeight());
}

void RowList::resizeEvent(QResizeEvent* event) {
    Frame::resizeEvent(event);
    focusRing_->setGeometry(rect());
    updateScrollRange();
    layoutRows();
}

void RowList::wheelEvent(QWheelEvent* event) {
    QApplication::sendEvent(bar_, event);
}

void RowList::keyPressEvent(QKeyEvent* event) {
    // Keys the rows' own widgets leave alone come up here as well.
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
    default:
        Frame::keyPressEvent(event);
        return;
    }
    bar_->triggerAction(action);
}

void RowList::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = keyboard_focus_after(event->reason(), keyboardFocus_);
    focusRing_->setVisible(keyboardFocus_);
    focusRing_->raise();
    Frame::focusInEvent(event);
}

void RowList::focusOutEvent(QFocusEvent* event) {
    focusRing_->hide();
    Frame::focusOutEvent(event);
}

int RowList::viewportHeight() const {
    if (isVisible() && canvas_->height() > 0)
        return canvas_->height();
    return std::max({height(), minimumHeight(), assumedMinimumHeight});
}

void RowList::updateScrollRange() {
    int total = count_ * slotHeight();
    int view = viewportHeight();
    // 100 slots of 54 px in a 540 px view give a range of 0 to 4860, so at the maximum the last
    // slot ends at the view's bottom edge.
    bar_->setRange(0, std::max(0, total - view));
    bar_->setPageStep(view);
    bar_->setSingleStep(slotHeight());
    bar_->setVisible(total > view);
}

void RowList::dropRow(std::map<int, QWidget*>::iterator it) {
    // A row leaving with the focus hands it to the list, so that the keys keep scrolling.
    if (it->second->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // Deleted later: the row's own button may be what started this refill.
    it->second->hide();
    it->second->setParent(nullptr);
    it->second->deleteLater();
    rows_.erase(it);
}

void RowList::layoutRows() {
    if (!factory_ || count_ == 0)
        return;
    int offset = bar_->value();
    // With 54 px slots, an offset of 1080 and a 540 px view, the rows run from 1080 / 54 - 4 = 16
    // to 1620 / 54 + 4 = 34, cut to the rows there are.
    int first = std::max(0, offset / slotHeight() - overscan);
    int last = std::min(count_ - 1, (offset + viewportHeight()) / slotHeight() + overscan);

    for (auto it = rows_.begin(); it != rows_.end();) {
        // Taken first, because dropRow() erases the entry and invalidates its iterator.
        auto next = std::next(it);
        if (it->first < first || it->first > last)
            dropRow(it);
        it = next;
    }
    int width = std::max(0, canvas_->width() - rowPad_.left - rowPad_.right);
    for (int i = first; i <= last; ++i) {
        QWidget* row = this->row(i);
        if (!row) {
            row = factory_(i, canvas_);
            row->setParent(canvas_);
            rows_.emplace(i, row);
        }
        // Rows kept beyond the view lie outside the canvas: at offset 1080, with 54 px slots and 2
        // px above the row, row 16 gets y = 864 + 2 - 1080 = -214. A child added to a canvas
        // already on screen stays hidden until show().
        row->setGeometry(rowPad_.left, i * slotHeight() + rowPad_.top - offset, width, rowHeight_);
        row->show();
    }
}

} // namespace corvanta
