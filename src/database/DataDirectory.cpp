#include "database/DataDirectory.h"

#include "common/PathText.h"

namespace corvanta {

namespace {

const char* const folderName = "Corvanta";

std::filesystem::path installedParent(const DataDirectoryInputs& in) {
    if (in.os != platform::Os::Windows)
        return in.home;
    // An empty LOCALAPPDATA is still a value: it leaves a relative folder.
    if (in.localAppData)
        return pathFromUtf8(*in.localAppData);
    return in.home / "AppData" / "Local";
}

} // namespace

std::filesystem::path installedDataDirectory(const DataDirectoryInputs& in) {
    const auto folder = installedParent(in) / folderName;
    return folder.is_absolute() ? folder : in.currentDirectory / folder;
}

std::filesystem::path dataDirectory(const DataDirectoryInputs& in) {
    if (in.runKind == RunKind::Development)
        return in.sourceDatabaseDirectory;
    return installedDataDirectory(in);
}

std::filesystem::path prepareDataDirectory(const DataDirectoryInputs& in) {
    auto dir = dataDirectory(in);
    if (in.runKind == RunKind::Installed)
        platform::createPrivateDirectories(dir);
    return dir;
}

RunKind runKindOf(const std::filesystem::path& executable, const std::filesystem::path& buildDir) {
    if (executable.empty() || buildDir.empty())
        return RunKind::Installed;
    const auto relative = std::filesystem::weakly_canonical(executable)
                              .lexically_relative(std::filesystem::weakly_canonical(buildDir));
    const bool inside = !relative.empty() && *relative.begin() != "..";
    return inside ? RunKind::Development : RunKind::Installed;
}

} // namespace corvanta
