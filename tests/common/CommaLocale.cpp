#include "CommaLocale.h"

#include "support/TempDir.h"

#include <clocale>
#include <cstdlib>

namespace corvanta::testing {

namespace {

constexpr const char* localeName = "de_DE.UTF-8";

bool compileLocaleOnce() {
    static TempDir folder;
    static const bool compiled = [] {
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder / localeName).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        return setenv("LOCPATH", folder.path().c_str(), 1) == 0;
    }();
    return compiled;
}

} // namespace

CommaLocale::CommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = current ? current : "C";
    active_ = std::setlocale(LC_NUMERIC, localeName) != nullptr;
    if (!active_ && compileLocaleOnce())
        active_ = std::setlocale(LC_NUMERIC, localeName) != nullptr;
}

CommaLocale::~CommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
}

} // namespace corvanta::testing
