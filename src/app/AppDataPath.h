#pragma once

// The data directory rule applied to this process. Start-up is the only reader of the
// environment: it computes the folder once and hands it on.

#include "database/DataDirectory.h"

#include <filesystem>

namespace corvanta {

// The rule's inputs as they are for this process: LOCALAPPDATA, the home folder, the
// current directory and whether the executable lies in the build tree.
DataDirectoryInputs currentDataDirectoryInputs();

// Whether this process runs from the build tree.
RunKind currentRunKind();

// The data directory for this process; in an installed run the folder is created with any
// missing parents. Throws std::filesystem::filesystem_error when it cannot be.
std::filesystem::path get_app_data_path();

// The installed run's data folder, which the backup works on in every run. Creates nothing.
std::filesystem::path get_backup_data_path();

} // namespace corvanta
