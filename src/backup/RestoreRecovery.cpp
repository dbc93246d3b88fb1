/*
 * Settles restores that were cut short, one staging folder at a time. A folder's journal and
 * commit mark decide whether its moves are carried forward, undone or, without a plan, skipped
 * before the folder is removed. Folders refused as distrusted or for a link stay and are reported
 * as notices; other failures are thrown on.
 */
#include "backup/RestoreRecovery.h"

#include "backup/RestoreJournal.h"
#include "backup/RestoreMoves.h"
#include "common/PathSafety.h"
#include "common/PathText.h"
#include "common/Platform.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> stagingFolders(const fs::path& app_dir) {
    std::vector<fs::path> found;
    // Paths are gathered before any is handled, because recover() deletes staging folders from the
    // directory walked here.
    for (const auto& entry : fs::directory_iterator(app_dir)) {
        const std::string name = utf8Text(entry.path().filename());
        if (name.starts_with(RestoreMoves::PREFIX))
            found.push_back(entry.path());
    }
    return found;
}

std::string leftInPlace(const fs::path& folder, const std::string& reason) {
    return "⚠️ Left in place: " + utf8Text(folder) + " (" + reason + ")";
}

void recover(const RestoreMoves& moves) {
    // Even an empty plan has the journal's own path checked, so this must come before the journal
    // is opened.
    moves.check({});
    const auto plan = readRestoreJournal(moves.journal());
    if (plan)
        moves.check(*plan);
    const bool forward = plan && moves.committed();
    if (forward) {
        // Repeating this is harmless: a file already in old/, or whose new content has left new/,
        // is skipped.
        moves.prepare(*plan);
        moves.place(*plan);
    } else if (plan) {
        moves.undo(*plan);
    }
    // Must follow the moves, since it deletes the journal and old/.
    moves.finish();
    if (!plan)
        return;
    const std::string folder = utf8Text(moves.target());
    if (forward)
        std::cout << "⚠️ An interrupted restore was completed: " << folder
                  << " holds the restored backup.\n";
    else
        std::cout << "⚠️ An interrupted restore was rolled back: " << folder
                  << " holds the data from before it.\n";
}

} // namespace

std::vector<std::string> recover_interrupted_restore(const fs::path& app_dir) {
    std::vector<std::string> notices;
    std::error_code unknown;
    // With the error code, a missing folder yields false instead of throwing.
    if (!fs::is_directory(app_dir, unknown))
        return notices;
    for (const auto& root : stagingFolders(app_dir)) {
        if (auto distrust = distrustOf(platform::currentOs(), platform::entryFacts(root))) {
            notices.push_back(leftInPlace(root, *distrust));
            continue;
        }
        try {
            recover(RestoreMoves(app_dir, root));
        } catch (const LinkRefused& e) {
            notices.push_back(leftInPlace(root, e.what()));
        } catch (const std::exception& e) {
            throw std::runtime_error("Cannot finish or undo the restore that was cut short in " +
                                     utf8Text(root) + ": " + e.what());
        }
    }
    for (const auto& notice : notices)
        std::cerr << notice << '\n';
    return notices;
}

} // namespace corvanta
