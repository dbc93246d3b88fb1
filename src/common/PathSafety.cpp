/*
 * Decides from facts about file system entries whether a path may be used. firstBlockedEntry walks
 * down the path through a lookup it is given; requireClearWay runs it on the real file system and
 * turns a finding into LinkRefused, and requireRegularFileOrNothing adds a check of the last
 * entry. distrustOf judges a single folder from facts already gathered.
 */
#include "common/PathSafety.h"

namespace corvanta {

namespace fs = std::filesystem;
using Kind = platform::EntryFacts::Kind;

std::optional<fs::path> firstBlockedEntry(const fs::path& base, const fs::path& relative,
                                          const EntryFactsOf& factsOf) {
    fs::path way = base;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        way /= *part;
        const Kind kind = factsOf(way).kind;
        if (kind == Kind::Missing)
            return std::nullopt;
        // The last entry may be a file, but not a link. For a/b/c with b a regular file, the
        // result is base/a/b.
        const bool last = std::next(part) == relative.end();
        if (kind == Kind::Link || (!last && kind != Kind::Directory))
            return way;
    }
    return std::nullopt;
}

std::optional<std::string> distrustOf(platform::Os os, const platform::EntryFacts& facts) {
    switch (facts.kind) {
    case Kind::Link:
        return "it is a link";
    case Kind::Missing:
        return "it is gone";
    case Kind::Directory:
        break;
    default:
        return "it is not a folder";
    }
    // The kind is judged first, on each system; owner and write access count only outside Windows.
    if (os == platform::Os::Windows)
        return std::nullopt;
    if (!facts.ownedByUser)
        return "it belongs to another user";
    if (facts.othersMayWrite)
        return "other users may write into it";
    return std::nullopt;
}

LinkRefused::LinkRefused(const fs::path& path, const std::string& reason)
    : std::runtime_error(path.string() + " " + reason)
    , path_(path) {}

void requireClearWay(const fs::path& base, const fs::path& relative) {
    if (auto blocked = firstBlockedEntry(base, relative, platform::entryFacts)) {
        // The walk returns just the path, so the entry is looked up again to word the reason.
        const bool link = platform::entryFacts(*blocked).kind == Kind::Link;
        throw LinkRefused(*blocked, link ? "is a link, which the program does not follow"
                                         : "is not a folder");
    }
}

void requireRegularFileOrNothing(const fs::path& base, const fs::path& relative) {
    // The folders on the way are cleared first, so that the lookup below does not pass through a
    // link. A directory passes that walk as last entry and is refused here.
    requireClearWay(base, relative);
    const Kind kind = platform::entryFacts(base / relative).kind;
    if (kind != Kind::Missing && kind != Kind::RegularFile)
        throw LinkRefused(base / relative, "is not a regular file");
}

} // namespace corvanta
