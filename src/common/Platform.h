#pragma once

// The few things that differ between Windows and other systems live behind this header,
// implemented in Platform.cpp only. Rules built on them take their inputs as arguments,
// so that both branches can be tested anywhere.

#include "common/Clock.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace corvanta::platform {

enum class Os { Windows, Other };

// The system this program was built for.
Os currentOs();

// The value of an environment variable; nullopt when it is not set at all (empty is a value).
std::optional<std::string> environmentVariable(const char* name);

// The user's home directory.
std::filesystem::path homeDirectory();

// The full path of the running executable; empty when the system cannot tell.
std::filesystem::path executablePath();

// The local date and time now.
LocalDateTime localNow();

// std::fopen for any path the system can name; nullptr with errno set on failure.
std::FILE* openFile(const std::filesystem::path& file, const char* mode);

// Creates a new file for writing that only its owner may read and write, failing with
// errno EEXIST when something is already there. The caller closes it.
std::FILE* createPrivateFile(const std::filesystem::path& file);

} // namespace corvanta::platform
