#pragma once

// The rule that keeps the program's file operations inside its data folder: nothing it moves,
// writes or takes along is reached through a link, and it acts on a folder found there only
// when this user made it and nobody else may write into it. The rules are pure: they are given
// what the system says about each entry.

#include "common/Platform.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace corvanta {

using EntryFactsOf = std::function<platform::EntryFacts(const std::filesystem::path&)>;

// The first entry on the way from `base` (trusted, not examined) down to base/relative that
// is a link, or that is no folder while the way goes on below it; nullopt when the way is
// clear. A missing entry ends the way clear: nothing below it exists either.
std::optional<std::filesystem::path> firstBlockedEntry(const std::filesystem::path& base,
                                                       const std::filesystem::path& relative,
                                                       const EntryFactsOf& factsOf);

// Why a folder found in the data folder is not to be acted on, in a few words ("it is a
// link"); nullopt for a real folder of this user that no one else may write into. On Windows
// only the kind counts: the per-user folders keep other accounts out.
std::optional<std::string> distrustOf(platform::Os os, const platform::EntryFacts& facts);

// A link, or something else than expected, where the program would otherwise have followed
// or replaced it.
class LinkRefused : public std::runtime_error {
public:
    // reason: "is a link, which the program does not follow", "is not a folder", ...
    LinkRefused(const std::filesystem::path& path, const std::string& reason);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// firstBlockedEntry() on the file system; throws LinkRefused naming the entry in the way.
void requireClearWay(const std::filesystem::path& base, const std::filesystem::path& relative);

// requireClearWay(), and the entry itself, when there, is a regular file; throws LinkRefused.
void requireRegularFileOrNothing(const std::filesystem::path& base,
                                 const std::filesystem::path& relative);

} // namespace corvanta
