#include "app/FontConfigWarmUp.h"

#ifdef CORVANTA_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <clocale>
#endif

namespace corvanta {

std::jthread warmUpFontConfiguration() {
#ifdef CORVANTA_FONTCONFIG
    // The application object sets the user's locale too. Setting it here first means the
    // second setting changes nothing, so the decimal point cannot change while the
    // configuration files' numbers are read.
    std::setlocale(LC_ALL, "");
    // Safe beside Qt's own call: a second caller finds the configuration loaded, or loads
    // one itself and keeps whichever was installed first.
    return std::jthread([] { FcInit(); });
#else
    return {};
#endif
}

} // namespace corvanta
