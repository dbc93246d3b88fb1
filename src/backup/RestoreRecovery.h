#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvanta {

// Finishes or undoes every restore into app_dir that was cut short (a crash, a power cut, the
// process killed) while it moved files, so that the folder holds exactly the restored backup
// or exactly the data from before it, and removes its staging folder; staging folders of
// restores cut short before they moved anything go as they are. Prints one line for each
// restore it finished or undid. Runs before anything reads the data folder: at start-up
// before the key and the database are opened, and at the start of every restore. Throws
// std::runtime_error when a restore can be neither finished nor undone; its staging folder
// then stays for the next attempt.
//
// Only a staging folder this user made is acted on: one that is a link or no folder, that
// belongs to another account or that others may write into, and one whose moves would go
// through a link or move anything but a regular file, is left as it is, with nothing moved.
// Each such folder gives one line, printed on standard error and returned for the screen.
std::vector<std::string> recover_interrupted_restore(const std::filesystem::path& app_dir);

} // namespace corvanta
