#include "backup/MemberPath.h"

#include "common/PathText.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace corvanta {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string_view withoutDriveLetter(std::string_view name) {
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        name.remove_prefix(2);
    return name;
}

// On Windows a component such as "D:x" would carry its own drive and replace everything
// it is appended to; its colon becomes an underscore there. Elsewhere it is a plain name.
std::filesystem::path componentPath(std::string_view component) {
    std::filesystem::path path = pathFromUtf8(component);
    if (!path.has_root_path())
        return path;
    std::string text(component);
    std::replace(text.begin(), text.end(), ':', '_');
    return pathFromUtf8(text);
}

} // namespace

std::filesystem::path safeMemberPath(std::string_view memberName) {
    std::string_view rest = withoutDriveLetter(memberName);
    std::filesystem::path result;
    while (!rest.empty()) {
        auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
        std::string_view component(rest.data(), static_cast<std::size_t>(end - rest.begin()));
        if (!component.empty() && component != "." && component != "..")
            result /= componentPath(component);
        rest.remove_prefix(std::min(rest.size(), component.size() + 1));
    }
    return result;
}

bool namesFolder(std::string_view memberName) {
    return !memberName.empty() && isSeparator(memberName.back());
}

} // namespace corvanta
