#pragma once

#include "common/Platform.h"

#include <filesystem>
#include <optional>
#include <string>

namespace corvanta {

enum class RunKind {
    Development, // started from the build tree
    Installed,   // started as the installed program
};

// Everything the data directory rule depends on, so that the rule is a pure function.
struct DataDirectoryInputs {
    platform::Os os = platform::Os::Other;
    std::optional<std::string> localAppData; // LOCALAPPDATA as UTF-8; nullopt when not set
    std::filesystem::path home;
    std::filesystem::path currentDirectory;
    RunKind runKind = RunKind::Installed;
    std::filesystem::path sourceDatabaseDirectory; // the development run's data folder
};

// The per-user folder of an installed run: LOCALAPPDATA (or AppData\Local under the home
// folder when unset) on Windows, the home folder elsewhere, then "Corvanta". A relative
// result (LOCALAPPDATA set but empty) is made absolute against the current directory.
// Pure: creates nothing.
std::filesystem::path installedDataDirectory(const DataDirectoryInputs& in);

// The data directory for the given run kind. Pure: creates nothing.
std::filesystem::path dataDirectory(const DataDirectoryInputs& in);

// The data directory for the given inputs; in an installed run the folder is created with
// any missing parents, owner-only. Throws std::filesystem::filesystem_error when it cannot be.
std::filesystem::path prepareDataDirectory(const DataDirectoryInputs& in);

// A program whose executable lies inside the build tree is a development run; a build tree
// (or executable) that cannot be examined makes an installed run. Never throws.
RunKind runKindOf(const std::filesystem::path& executable, const std::filesystem::path& buildDir);

} // namespace corvanta
