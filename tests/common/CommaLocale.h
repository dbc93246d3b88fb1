#pragma once

#include <string>

namespace corvanta::testing {

// Switches LC_NUMERIC to a locale whose decimal separator is a comma for the object's
// lifetime, as Qt does when the user's environment asks for one. When the machine has no
// such locale installed, the one the build compiled into its own folder is used.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether the comma locale is in effect; tests skip when it could not be had.
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

} // namespace corvanta::testing
