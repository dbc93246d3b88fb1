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

// A folder that cannot be examined (no permission to look into it, a name too long, a link
// loop) is simply not where this program runs from.
RunKind runKindOf(const std::filesystem::path& executable, const std::filesystem::path& buildDir) {
    if (executable.empty() || buildDir.empty())
        return RunKind::Installed;
    std::error_code unknown;
    const auto program = std::filesystem::weakly_canonical(executable, unknown);
    if (unknown)
        return RunKind::Installed;
    const auto build = std::filesystem::weakly_canonical(buildDir, unknown);
    if (unknown)
        return RunKind::Installed;
    const auto relative = program.lexically_relative(build);
    const bool inside = !relative.empty() && *relative.begin() != "..";
    return inside ? RunKind::Development : RunKind::Installed;
}

} // namespace corvanta
