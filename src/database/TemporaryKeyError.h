#pragma once

#include <stdexcept>
#include <string>

namespace corvanta {

// A tax PIN refused because the process runs on a temporary key: sealed with it, the PIN
// could never be opened again once the process ends. Nothing was written.
class TemporaryKeyError : public std::runtime_error {
public:
    explicit TemporaryKeyError(const std::string& keyWarning)
        : std::runtime_error(
              "The tax PIN was not stored: the encryption key could not be loaded at start (" +
              keyWarning +
              "), and a PIN sealed with the temporary key in use could never be read again.") {}
};

} // namespace corvanta
