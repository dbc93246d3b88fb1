#pragma once

#include <QString>

#include <string>

namespace corvanta {

// The store's UTF-8 text as the text a widget shows.
inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace corvanta
