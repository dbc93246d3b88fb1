#include "backup/RestoreJournal.h"

#include "common/PathText.h"
#include "common/Platform.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

const std::string HEADER = "corvanta restore journal 1";
const std::string END = "end";

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// One path a line: line breaks, other control characters and backslashes inside a name are
// escaped, so that no control character stands in the journal as it is.
std::string escaped(const fs::path& path) {
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (char c : utf8GenericText(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            result += "\\\\";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (isControl(c))
            result += std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
        else
            result += c;
    }
    return result;
}

std::optional<int> hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

// A control character standing as it is, or a NUL in any form, is refused: the file system
// would cut the name at a NUL and act on a shorter one, such as the whole assets folder.
std::optional<std::string> unescaped(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isControl(text[i]))
            return std::nullopt;
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            result += '\\';
            break;
        case 'n':
            result += '\n';
            break;
        case 'r':
            result += '\r';
            break;
        case 'x': {
            const auto high = i + 1 < text.size() ? hexValue(text[i + 1]) : std::nullopt;
            const auto low = i + 2 < text.size() ? hexValue(text[i + 2]) : std::nullopt;
            if (!high || !low || (*high == 0 && *low == 0))
                return std::nullopt;
            result += static_cast<char>(*high * 16 + *low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return result;
}

// Only names inside the data folder: the journal is never taken to reach outside it.
bool staysInside(const fs::path& path) {
    if (path.empty() || path.has_root_path())
        return false;
    for (const auto& part : path)
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}

[[noreturn]] void damaged(const fs::path& file) {
    throw std::runtime_error("The restore journal " + utf8Text(file) + " is damaged");
}

} // namespace

void writeRestoreJournal(const fs::path& file, const RestorePlan& plan) {
    std::string text = HEADER + '\n';
    auto add = [&text](const char* kind, const std::vector<fs::path>& paths) {
        for (const auto& path : paths)
            text += std::string(kind) + ' ' + escaped(path) + '\n';
    };
    add("folder", plan.folders);
    add("aside", plan.setAside);
    add("place", plan.placed);
    text += END + '\n';

    platform::UniqueFile out = platform::createPrivateFile(file);
    auto fail = [&file](int error) {
        throw fs::filesystem_error("Cannot write the restore journal", file,
                                   std::error_code(error, std::generic_category()));
    };
    if (!out)
        fail(errno);
    if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
        !platform::flushToDisk(out.get()))
        fail(errno);
    if (std::fclose(out.release()) != 0)
        fail(errno);
    platform::syncFolder(file.parent_path());
}

std::optional<RestorePlan> readRestoreJournal(const fs::path& file) {
    const platform::UniqueFile in = platform::openFile(file, "rb");
    if (!in)
        return std::nullopt;
    std::string text;
    const bool read = platform::readToEnd(in.get(), text);
    // written in one go and synced before any move: a journal without its end was cut short
    if (!read || !text.starts_with(HEADER + '\n') || !text.ends_with('\n' + END + '\n'))
        return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);

    RestorePlan plan;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto space = line.find(' ');
        if (space == std::string::npos)
            damaged(file);
        const std::string kind = line.substr(0, space);
        const auto name = unescaped(line.substr(space + 1));
        if (!name)
            damaged(file);
        const fs::path path = pathFromUtf8(*name);
        if (!staysInside(path))
            damaged(file);
        if (kind == "folder")
            plan.folders.push_back(path);
        else if (kind == "aside")
            plan.setAside.push_back(path);
        else if (kind == "place")
            plan.placed.push_back(path);
        else
            damaged(file);
    }
    return plan;
}

} // namespace corvanta
