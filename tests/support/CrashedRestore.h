#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvanta::testing {

// A restore stopped the hard way: a child process restores `archive` over `appDir` and is
// killed (SIGKILL, as by a crash or a power cut) just before the restore's file operation
// named `step` ("place secret.key"). True when the child died there. POSIX only.
bool killRestoreAt(const std::filesystem::path& appDir, const std::filesystem::path& archive,
                   const std::string& step);

// The file operations a restore of `archive` over `appDir` makes, in order; the restore is
// carried out (in this process).
std::vector<std::string> restoreSteps(const std::filesystem::path& appDir,
                                      const std::filesystem::path& archive);

} // namespace corvanta::testing
