/*
 * Keeps the process-wide pointer to the installed services and supplies two default behaviours:
 * work runs on the calling thread with its progress ignored, and the save dialog reports type 0.
 */
#include "common/SystemServices.h"

#include <stdexcept>

namespace corvanta {

namespace {
// systemServices() hands out a reference to this object, so it must stay alive until it is
// uninstalled.
SystemServices* installedServices = nullptr;
}

void SystemServices::runWithProgress(const std::string&,
                                     const std::function<void(const ProgressReporter&)>& work) {
    work([](std::uint64_t, std::uint64_t) {});
}

std::optional<ChosenFile> SystemServices::askSaveFileAndType(const FileDialogOptions& o) {
    std::optional<std::filesystem::path> path = askSaveFileName(o);
    if (!path)
        return std::nullopt;
    return ChosenFile{*path, 0};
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
