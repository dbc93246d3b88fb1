/*
 * Names the program's temporary files and clears away those an earlier run left behind. A file's
 * name, kind, owner and last write are gathered into one set of facts, and it is removed only when
 * all of them fit. An entry that cannot be examined is passed over. A separate part turns the
 * error number of a failed write into words, using the free space to recognise a full disk.
 */
#include "common/WorkFiles.h"

#include "common/Platform.h"
#include "common/UniqueName.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

const std::string PREFIX = ".corvanta-work-";
const std::string EARLIER_PREFIX = ".corvanta-";
constexpr std::size_t DIGITS = 16;

// Looks at just the 16 characters after from, so whatever follows them is accepted. The length
// test comes first because it keeps the range inside the text.
bool hexDigits(const std::string& text, std::size_t from) {
    if (text.size() < from + DIGITS)
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + DIGITS),
                       [](unsigned char c) { return std::isxdigit(c) && !std::isupper(c); });
}

} // namespace

fs::path newWorkFileName(const fs::path& folder) {
    return folder / uniqueName(PREFIX);
}

bool isWorkFileName(const std::string& name) {
    if (name.starts_with(PREFIX))
        return hexDigits(name, PREFIX.size());
    return name.starts_with(EARLIER_PREFIX) && hexDigits(name, EARLIER_PREFIX.size());
}

bool isStaleWorkFile(const WorkFileFacts& facts, fs::file_time_type processStart) {
    return isWorkFileName(facts.name) && facts.regularFile && facts.ownedByUser &&
           facts.written < processStart;
}

std::vector<fs::path> removeStaleWorkFiles(const fs::path& folder) {
    std::vector<fs::path> removed;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        WorkFileFacts facts;
        facts.name = path.filename().string();
        // Tested before anything else is asked, so that the user's own files are not examined.
        if (!isWorkFileName(facts.name))
            continue;
        try {
            const platform::EntryFacts entry = platform::entryFacts(path);
            facts.regularFile = entry.kind == platform::EntryFacts::Kind::RegularFile;
            facts.ownedByUser = entry.ownedByUser;
        } catch (const fs::filesystem_error&) {
            continue;
        }
        std::error_code unknown;
        facts.written = fs::last_write_time(path, unknown);
        if (unknown || !isStaleWorkFile(facts, platform::processStartTime()))
            continue;
        // remove() gives false for a file that is already gone, so the list holds just what this
        // call deleted.
        if (fs::remove(path, unknown))
            removed.push_back(path);
    }
    return removed;
}

std::string writeFailureText(int error, std::uintmax_t bytesFree, std::uintmax_t bytesNeeded) {
    const bool full = error == ENOSPC
#ifdef EDQUOT
                      || error == EDQUOT
#endif
                      || (error == EIO && bytesFree < bytesNeeded);
    if (full)
        return "the disk is full";
    return error != 0 ? std::generic_category().message(error) : "the write did not complete";
}

std::string writeFailureText(int error, const fs::path& folder, std::uintmax_t bytesNeeded) {
    std::error_code unknown;
    const fs::space_info space = fs::space(folder.empty() ? fs::path(".") : folder, unknown);
    // With the free space unknown, the largest value keeps EIO from counting as a full disk, since
    // no need can exceed it.
    const std::uintmax_t free = unknown ? UINTMAX_MAX : space.available;
    return writeFailureText(error, free, bytesNeeded);
}

} // namespace corvanta
