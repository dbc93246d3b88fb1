#include "common/SystemServices.h"

#include <stdexcept>

namespace corvanta {

namespace {
SystemServices* installedServices = nullptr;
}

void SystemServices::runWithProgress(const std::string&,
                                     const std::function<void(const ProgressReporter&)>& work) {
    work([](std::uint64_t, std::uint64_t) {});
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
