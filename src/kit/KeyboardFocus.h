#pragma once

// Whether a widget's focus came from the keyboard, so that focus rings show for keyboard
// users and not after every click.
//
//     void focusInEvent(QFocusEvent* e) override {
//         keyboardFocus_ = keyboard_focus_after(e->reason(), keyboardFocus_);
//         ...
//     }

#include <Qt>

namespace corvanta {

// Tab, Backtab, a shortcut or the program itself: yes; a click: no; the window coming back
// or a popup closing: as it was before.
bool keyboard_focus_after(Qt::FocusReason reason, bool before);

} // namespace corvanta
