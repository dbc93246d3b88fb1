#pragma once

#include <filesystem>
#include <string_view>

namespace corvanta {

// The relative path under which an archive member is restored. Both "/" and "\" separate
// folders; a drive letter, leading separators and empty, "." and ".." components are
// dropped, so the result always stays inside the folder it is joined to. Empty when
// nothing is left of the name.
std::filesystem::path safeMemberPath(std::string_view memberName);

// Whether the member is a folder entry (its name ends with a separator).
bool namesFolder(std::string_view memberName);

} // namespace corvanta
