#include "common/SystemServices.h"

#include <stdexcept>

namespace corvanta {

namespace {
SystemServices* installedServices = nullptr;
}

SystemServices& systemServices() {
    if (!installedServices)
        throw std::logic_error("no system services installed");
    return *installedServices;
}

void setSystemServices(SystemServices* services) {
    installedServices = services;
}

} // namespace corvanta
