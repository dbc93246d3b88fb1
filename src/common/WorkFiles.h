#pragma once

// The program's short-lived work files (a file being written before it is renamed into
// place, a copy of the database for a backup) carry one recognisable name, so that those a
// crash or a kill left behind can be told from the user's files and cleared away.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvanta {

// A fresh work file name in the folder: ".corvanta-work-" and 16 random hexadecimal digits.
std::filesystem::path newWorkFileName(const std::filesystem::path& folder);

// Whether the name is one the program gives its work files, also as an earlier build named
// them (".corvanta-" and 16 hexadecimal digits), with anything a writer added after it
// (libzip's own ".XXXXXX", SQLite's "-journal").
bool isWorkFileName(const std::string& name);

// Whether an entry left in a folder is a work file of an earlier run of the program, safe to
// remove: a recognisable name, a regular file of this user, last written before this
// process began.
struct WorkFileFacts {
    std::string name;
    bool regularFile = false;
    bool ownedByUser = false;
    std::filesystem::file_time_type written;
};
bool isStaleWorkFile(const WorkFileFacts& facts, std::filesystem::file_time_type processStart);

// Removes the stale work files directly in the folder; returns their paths. A folder that is
// missing or cannot be read gives none, and a file that cannot be removed stays: clearing
// up never fails what it follows.
std::vector<std::filesystem::path> removeStaleWorkFiles(const std::filesystem::path& folder);

// The system's reason for a failed write, in words for the user; "the disk is full" when the
// disk is (also when the system only said "Input/output error" while fewer bytes were free
// than the write still needed).
std::string writeFailureText(int error, std::uintmax_t bytesFree, std::uintmax_t bytesNeeded);

// writeFailureText() for errno after a write to a file in the folder.
std::string writeFailureText(int error, const std::filesystem::path& folder,
                             std::uintmax_t bytesNeeded);

} // namespace corvanta
