#pragma once

// Stacked and grid placement with paddings, as a page describes them: "20 px to the sides,
// 10 px above and below". Each padding belongs to its widget and paddings of neighbours add
// up; the layouts themselves have no spacing and no margins.
//
//     QVBoxLayout* column = vstack(page);
//     place(column, title, Pad::xy(20, 20), Qt::AlignLeft); // natural width, at the left
//     place(column, cards, Pad::xy(20, 10));                // spans the width
//     place(column, list, Pad::xy(20, 5), {}, 1);           // takes what height is left
//
//     QHBoxLayout* row = hstack(rowFrame);
//     place(row, cell, Pad::xy(10, 0), Qt::AlignVCenter);
//
// An empty alignment fills the cell; an alignment keeps the widget's own size there.

#include <QBoxLayout>
#include <QGridLayout>
#include <QSize>

#include <functional>

class QObject;
class QWidget;

namespace corvanta {

struct Pad {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Pad xy(int x, int y) { return {x, y, x, y}; }
    static Pad all(int p) { return {p, p, p, p}; }
};

QVBoxLayout* vstack(QWidget* parent);
QHBoxLayout* hstack(QWidget* parent);
QGridLayout* grid(QWidget* parent);

void place(QBoxLayout* box, QWidget* widget, Pad pad = {}, Qt::Alignment align = {},
           int stretch = 0);
void place(QGridLayout* grid, QWidget* widget, int row, int column, Pad pad = {},
           Qt::Alignment align = {});

// Lets the widget be narrower than its content, which is then cut off at its right edge
// instead of widening whatever holds it (a row of fixed-width cells on a narrow window).
void clip_to_width(QWidget* widget);

// Destroys every child widget of the parent, with all of theirs, and empties its layout.
// They leave the parent at once; the memory goes when the event loop next runs.
void destroy_children(QWidget* parent);

// Destroys one placed widget with all its children and drops the padded cell that held it,
// so that rows added and removed many times leave nothing behind in the parent's layout.
// The widget leaves at once; its memory goes when the event loop next runs.
void destroy_placed(QWidget* widget);

// The size of the screen the program runs on, in pixels.
QSize screen_size();

// Calls the action once, `ms` milliseconds from now, unless the context is gone by then.
void after(int ms, QObject* context, std::function<void()> action);

} // namespace corvanta
