#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace corvanta {

// The moves a restore's commit makes, as paths relative to the data folder, in the order it
// makes them. The journal holding them is on the disk before the first move, so that a
// restore cut short by a crash or a power cut can be finished or undone later.
struct RestorePlan {
    std::vector<std::filesystem::path> folders;  // created in the data folder, parents first
    std::vector<std::filesystem::path> setAside; // moved out of the data folder, kept aside
    std::vector<std::filesystem::path> placed;   // moved from the staging folder into it

    bool operator==(const RestorePlan&) const = default;
};

// Writes a new journal and has it and its folder put on the disk.
void writeRestoreJournal(const std::filesystem::path& file, const RestorePlan& plan);

// The plan of a journal written whole; nullopt when there is none, or when it was cut short
// while being written, before any move was made. Throws std::runtime_error for a journal
// that was written whole but can no longer be read as one.
std::optional<RestorePlan> readRestoreJournal(const std::filesystem::path& file);

} // namespace corvanta
