/*
 * Stores a new text before announcing it; setting an equal one emits nothing, ending update loops.
 */
#include "kit/TextVariable.h"

namespace corvanta {

TextVariable::TextVariable(const QString& value, QObject* parent)
    : QObject(parent)
    , value_(value) {}

void TextVariable::set(const QString& value) {
    if (value == value_)
        return;
    value_ = value;
    emit changed(value_);
}

} // namespace corvanta
