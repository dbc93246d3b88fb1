/*
 * Holds a page's palette and pushes a new one down the widget tree. refresh_colors() replaces
 * colors first, since the walk below reads it, then visits the direct children; each step
 * recolours one widget and calls itself for that widget's children.
 */
#include "kit/Page.h"

#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"

namespace corvanta {

namespace {
QList<QWidget*> childWidgets(QWidget* widget) {
    // Direct children only: the walk does its own recursion, and a deep search would visit nested
    // widgets repeatedly.
    return widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}
} // namespace

Page::Page(QWidget* parent)
    : Frame(parent)
    , colors(get_current_colors()) {
    setFillColor(colors["bg_primary"]);
}

void Page::refresh_colors() {
    colors = get_current_colors();
    setFillColor(colors["bg_primary"]);
    for (QWidget* child : childWidgets(this))
        _update_widget_colors(child);
}

void Page::_update_widget_colors(QWidget* widget) {
    try {
        recolorByKind(widget);
        for (QWidget* child : childWidgets(widget))
            _update_widget_colors(child);
    } catch (...) {
        // A widget that cannot take the colours keeps its own, and so does its subtree.
    }
}

void Page::recolorByKind(QWidget* widget) {
    // The first match wins and subclasses match too, so a nested Frame subclass gets bg_secondary
    // unless it overrides setFillColor().
    if (auto* frame = dynamic_cast<Frame*>(widget))
        frame->setFillColor(colors["bg_secondary"]);
    else if (auto* label = dynamic_cast<Label*>(widget))
        label->setTextColor(colors["text-primary"]);
    else if (auto* entry = dynamic_cast<Entry*>(widget))
        entry->setColors(colors["input_bg"], colors["text-primary"]);
    else if (auto* combo = dynamic_cast<ComboBox*>(widget))
        combo->setColors(colors["bg_tertiary"], colors["text-primary"]);
    else if (auto* menu = dynamic_cast<OptionMenu*>(widget))
        menu->setColors(colors["bg_tertiary"], colors["text-primary"]);
}

} // namespace corvanta
