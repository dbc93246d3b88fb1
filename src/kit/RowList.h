#pragma once

// A scrolling list of equal-height rows that builds only the rows in view and a few around
// them, so that ten thousand records cost about as much as ten. Each row is an ordinary
// widget (a Frame with Labels and Buttons) made by the page's factory; rows that scroll far
// out of view are destroyed and built again when they come back.
//
//     list_ = new RowList(page, 50, Pad::xy(0, 2), colors["bg_secondary"]);
//     list_->setRowFactory([this](int i, QWidget* parent) { return createRow(i, parent); });
//     list_->setRowCount(int(customers_.size())); // a refill: all rows are built afresh
//
// The list takes the focus on a click or Tab (a ring shows it when it came by keyboard); the
// arrow keys, Page Up/Down, Home and End scroll it, also while one of its rows' buttons has
// the focus.
//
// Before the list has been shown it assumes it is as tall as its minimum height (at least
// 300 px), so that a page just built already holds its first rows.

#include "kit/Frame.h"
#include "kit/Placement.h"

#include <functional>
#include <map>

class QScrollBar;

namespace corvanta {

class RowList : public Frame {
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget*(int index, QWidget* parent)>;

    RowList(QWidget* parent, int rowHeight, Pad rowPad = Pad::xy(0, 2), const QString& fill = {},
            int cornerRadius = PANEL_RADIUS);

    void setRowFactory(RowFactory factory);
    // Destroys every row built so far; the first rows are built at once.
    void setRowCount(int count);
    int rowCount() const { return count_; }

    // The row at `index` if it is built now, else nullptr.
    QWidget* row(int index) const;
    int builtRowCount() const { return int(rows_.size()); }

    QScrollBar* scrollBar() const { return bar_; }
    void scrollToRow(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int slotHeight() const { return rowHeight_ + rowPad_.top + rowPad_.bottom; }
    int viewportHeight() const;
    void updateScrollRange();
    void layoutRows();
    void dropRow(std::map<int, QWidget*>::iterator it);

    int rowHeight_;
    Pad rowPad_;
    RowFactory factory_;
    int count_ = 0;
    Frame* canvas_;
    QScrollBar* bar_;
    QWidget* focusRing_;
    bool keyboardFocus_ = false;
    std::map<int, QWidget*> rows_;
};

} // namespace corvanta
