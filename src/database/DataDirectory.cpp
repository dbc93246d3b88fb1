#include "database/DataDirectory.h"

namespace corvanta {

namespace {

const char* const folderName = "Corvanta";

std::filesystem::path installedParent(const DataDirectoryInputs& in) {
    if (in.os != platform::Os::Windows)
        return in.home;
    // An empty LOCALAPPDATA is still a value: it leaves a relative folder.
    if (in.localAppData)
        return std::filesystem::path(*in.localAppData);
    return in.home / "AppData" / "Local";
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (file.empty() || folder.empty())
        return false;
    const auto relative = std::filesystem::weakly_canonical(file).lexically_relative(
        std::filesystem::weakly_canonical(folder));
    return !relative.empty() && *relative.begin() != "..";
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

DataDirectoryInputs currentDataDirectoryInputs() {
    DataDirectoryInputs in;
    in.os = platform::currentOs();
    in.localAppData = platform::environmentVariable("LOCALAPPDATA");
    in.home = platform::homeDirectory();
    in.currentDirectory = std::filesystem::current_path();
    in.runKind = currentRunKind();
    in.sourceDatabaseDirectory = std::filesystem::path(CORVANTA_SOURCE_DATABASE_DIR);
    return in;
}

RunKind currentRunKind() {
    return isInside(platform::executablePath(), std::filesystem::path(CORVANTA_BUILD_DIR))
               ? RunKind::Development
               : RunKind::Installed;
}

} // namespace corvanta
