#pragma once

// The base of every page: a frame on `bg_primary` that holds the page's palette, taken
// when the page is built, and the recolour walk that repaints it after a theme switch.
//
//     class DashboardView : public Page {
//     public:
//         explicit DashboardView(QWidget* parent) : Page(parent) { create_widgets(); ... }
//     };
//     ... new Label(this, "📊 Dashboard", arial_font(24, true), colors["text-primary"]);

#include "kit/Frame.h"
#include "kit/Palette.h"

namespace corvanta {

class Page : public Frame {
    Q_OBJECT
public:
    explicit Page(QWidget* parent);

    // Picks the palette afresh, sets the page's background and recolours every frame,
    // label, entry, combo box and option menu below it by kind. Never fails.
    virtual void refresh_colors();

    // Asked before the window replaces this page (another page, F5): false keeps the page.
    // A page holding work the user has not saved asks first.
    virtual bool mayLeave() { return true; }

protected:
    // One widget's step: recolour it by kind, then its children. A failure stops this
    // widget's subtree only.
    void _update_widget_colors(QWidget* widget);

    Palette colors;

private:
    void recolorByKind(QWidget* widget);
};

} // namespace corvanta
