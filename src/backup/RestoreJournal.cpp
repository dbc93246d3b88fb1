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

// One path a line: line breaks and backslashes inside a name are escaped.
std::string escaped(const fs::path& path) {
    std::string result;
    for (char c : utf8GenericText(path)) {
        if (c == '\\')
            result += "\\\\";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else
            result += c;
    }
    return result;
}

std::optional<std::string> unescaped(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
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
