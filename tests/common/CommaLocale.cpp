#include "CommaLocale.h"

#include <clocale>
#include <cstdlib>

namespace corvanta::testing {

namespace {

constexpr const char* localeName = "de_DE.UTF-8";

// The build compiles the locale into CORVANTA_TEST_LOCALES for machines without it installed.
bool useBuiltLocales() {
    static const bool set = setenv("LOCPATH", CORVANTA_TEST_LOCALES, 1) == 0;
    return set;
}

} // namespace

CommaLocale::CommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = current ? current : "C";
    active_ = std::setlocale(LC_NUMERIC, localeName) != nullptr;
    if (!active_ && useBuiltLocales())
        active_ = std::setlocale(LC_NUMERIC, localeName) != nullptr;
}

CommaLocale::~CommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
}

} // namespace corvanta::testing
