/*
 * Collects what the directory rules need to know about this process and passes it to them, so the
 * choice of folder is not made here. The inputs are gathered anew on each call.
 */
#include "app/AppDataPath.h"

#include "common/Platform.h"

namespace corvanta {

DataDirectoryInputs currentDataDirectoryInputs() {
    DataDirectoryInputs in;
    in.os = platform::currentOs();
    in.localAppData = platform::environmentVariable("LOCALAPPDATA");
    in.home = platform::homeDirectory();
    // Throws when the working directory cannot be read, whatever the run kind.
    in.currentDirectory = std::filesystem::current_path();
    in.runKind = currentRunKind();
    in.sourceDatabaseDirectory = std::filesystem::path(CORVANTA_SOURCE_DATABASE_DIR);
    return in;
}

RunKind currentRunKind() {
    return runKindOf(platform::executablePath(), std::filesystem::path(CORVANTA_BUILD_DIR));
}

std::filesystem::path get_app_data_path() {
    return prepareDataDirectory(currentDataDirectoryInputs());
}

std::filesystem::path get_backup_data_path() {
    return installedDataDirectory(currentDataDirectoryInputs());
}

} // namespace corvanta
