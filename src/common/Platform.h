#pragma once

// The few things that differ between Windows and other systems live behind this header,
// implemented in Platform.cpp only. Rules built on them take their inputs as arguments,
// so that both branches can be tested anywhere.

#include "common/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace corvanta::platform {

enum class Os { Windows, Other };

// The system this program was built for.
Os currentOs();

// The value of an environment variable (UTF-8 on Windows); nullopt when it is not set at all
// (empty is a value).
std::optional<std::string> environmentVariable(const char* name);

// The user's home directory.
std::filesystem::path homeDirectory();

// The full path of the running executable; empty when the system cannot tell.
std::filesystem::path executablePath();

// The local date and time now.
LocalDateTime localNow();

// An open file, closed when it goes; close it with std::fclose(file.release()) where the
// result of closing matters.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen for any path the system can name; empty with errno set on failure.
UniqueFile openFile(const std::filesystem::path& file, const char* mode);

// Appends what is left of the file to bytes (a std::string or a byte vector), to its end
// whatever size it reported; false with errno set on a read error.
template <class Bytes> bool readToEnd(std::FILE* file, Bytes& bytes) {
    std::array<char, std::size_t{64} * 1024> chunk;
    while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file))
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + count);
    return !std::ferror(file);
}

// Opens a file for reading in binary only when it is a regular file, without ever waiting for
// a pipe's writer or reading a device; empty with errno set on failure (EINVAL when the path
// names something other than a regular file).
UniqueFile openRegularFile(const std::filesystem::path& file);

// Creates a new file for writing that only its owner may read and write, failing with
// errno EEXIST when something is already there.
UniqueFile createPrivateFile(const std::filesystem::path& file);

// Creates a new file for writing with the usual permissions (the user's umask), failing with
// errno EEXIST when something, a link included, is already there.
UniqueFile createNewFile(const std::filesystem::path& file);

// Has the system put the data of the file at the path on the disk. Throws
// std::filesystem::filesystem_error.
void syncFile(const std::filesystem::path& file);

// Creates an empty file that only its owner may read and write when nothing is at the path;
// false when something is there already or it cannot be created (whoever opens it next
// reports why).
bool createEmptyPrivateFile(const std::filesystem::path& file);

// Creates one folder that only its owner may enter; false when something is there already.
// Throws std::filesystem::filesystem_error on any other failure.
bool createPrivateDirectory(const std::filesystem::path& folder);

// Creates the folder with any missing parents; only the owner may enter the folders it
// creates, while folders that exist keep their permissions. Throws
// std::filesystem::filesystem_error.
void createPrivateDirectories(const std::filesystem::path& folder);

// Writes out the stream's buffer and has the system put the file's data on the disk; false
// with errno set on failure.
bool flushToDisk(std::FILE* file);

// Has the system put the folder's entries (names created, renamed or removed in it) on the
// disk. Does nothing on systems whose folders cannot be synced (Windows). Throws
// std::filesystem::filesystem_error.
void syncFolder(const std::filesystem::path& folder);

// What the system tells about one entry of a folder, without following a link at its name.
struct EntryFacts {
    enum class Kind { Missing, Directory, RegularFile, Link, Other };
    Kind kind = Kind::Missing;
    bool ownedByUser = true;     // by the account this process runs as
    bool othersMayWrite = false; // its group or everyone may write into it
};

// Throws std::filesystem::filesystem_error when the entry cannot be examined (other than
// being missing). Windows tells only the kind: its per-user folders keep other accounts out.
EntryFacts entryFacts(const std::filesystem::path& path);

// Renames `from` to `to` unless something is at `to` already: false then, and nothing
// changes. Throws std::filesystem::filesystem_error on other failures.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// A lock on an open file, as the system hands it out; -1 for none.
using LockHandle = std::intptr_t;

// Opens the file (created owner-only when missing, never through a link at its name) and
// takes an exclusive lock on it without waiting: -1 when another process holds it. The
// system frees the lock when the process ends in any way. Throws
// std::filesystem::filesystem_error when the file cannot be opened.
LockHandle tryLockFile(const std::filesystem::path& file);

// Frees the lock and closes the file.
void unlockFile(LockHandle handle);

// The moment this process began, for telling its own files from those of runs before it.
std::filesystem::file_time_type processStartTime();

// The type's name as written in the source ("std::runtime_error") where the compiler can
// tell it, else the compiler's own name for it.
std::string readableTypeName(const std::type_info& type);

// Runs `program` with `arguments` (arguments[0] is its own name) in place of this process.
// On POSIX the process image is replaced (execv): the process id stays, and every handle
// opened close-on-exec (SQLite's, Qt's) is gone before the new program runs. On Windows the
// program is started on its own and this process ends with status 0. Throws
// std::system_error, with this process untouched, when the program cannot be started.
[[noreturn]] void replaceProcess(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments);

} // namespace corvanta::platform
