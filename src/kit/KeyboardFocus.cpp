/*
 * Judges by Qt's focus reason alone and falls back on the caller's earlier answer for reasons not
 * listed.
 */
#include "kit/KeyboardFocus.h"

namespace corvanta {

bool keyboard_focus_after(Qt::FocusReason reason, bool before) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::MouseFocusReason:
        return false;
    default:
        return before;
    }
}

} // namespace corvanta
