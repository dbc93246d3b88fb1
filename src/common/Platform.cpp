/*
 * Wraps the system's file, lock, process, environment and clock calls, with the Windows or POSIX
 * branch chosen at compile time. The functions that open or create a file return an empty result
 * on failure and leave the reason in errno, so a caller must read errno before its next call.
 * Syncing by path, renaming, locking and making folders throw filesystem_error instead. The POSIX
 * branches open descriptors close-on-exec, so none of them outlives replaceProcess().
 */
#include "common/Platform.h"

#include "common/PathText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif
#include <memory>

#ifdef _WIN32
#include <cstring>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvanta::platform {

Os currentOs() {
#ifdef _WIN32
    return Os::Windows;
#else
    return Os::Other;
#endif
}

std::optional<std::string> environmentVariable(const char* name) {
#ifdef _WIN32
    // The wide environment, so that a non-ASCII value skips the ANSI code page.
    const std::wstring wideName(name, name + std::strlen(name));
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (!value)
        return std::nullopt;
    // Going through a path turns the wide value into UTF-8, which homeDirectory() turns back with
    // pathFromUtf8().
    return utf8Text(std::filesystem::path(value));
#else
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
#endif
}

std::filesystem::path homeDirectory() {
#ifdef _WIN32
    if (auto profile = environmentVariable("USERPROFILE"))
        return pathFromUtf8(*profile);
    // Without USERPROFILE the two halves are joined as text: "C:" and "\Users\ann" give
    // "C:\Users\ann". If both are unset, the result is an empty path.
    auto drive = environmentVariable("HOMEDRIVE").value_or("");
    return pathFromUtf8(drive + environmentVariable("HOMEPATH").value_or(""));
#else
    if (auto home = environmentVariable("HOME"))
        return std::filesystem::path(*home);
    return std::filesystem::path("/");
#endif
}

std::filesystem::path executablePath() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return length ? std::filesystem::path(std::wstring(buffer, length)) : std::filesystem::path();
#else
    std::error_code ec;
    // The link exists where /proc is mounted in the Linux manner; elsewhere reading it fails and
    // the path comes back empty.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
#endif
}

LocalDateTime localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // std::tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 becomes 2025
    // and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

UniqueFile openFile(const std::filesystem::path& file, const char* mode) {
#ifdef _WIN32
    // _wfopen wants a wide mode; widening char by char is enough because modes such as "rb" are
    // ASCII.
    const std::string narrow(mode);
    return UniqueFile(_wfopen(file.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str()));
#else
    return UniqueFile(std::fopen(file.c_str(), mode));
#endif
}

UniqueFile openRegularFile(const std::filesystem::path& file) {
#ifdef _WIN32
    UniqueFile stream = openFile(file, "rb");
    struct _stat64 status;
    // The open stream is examined, not the path, so the file tested is the one that will be read.
    // errno is set after reset(), since closing may change it.
    if (stream &&
        (_fstat64(_fileno(stream.get()), &status) != 0 || (status.st_mode & _S_IFREG) == 0)) {
        stream.reset();
        errno = EINVAL;
    }
    return stream;
#else
    // Without O_NONBLOCK, opening a pipe waits for a writer, possibly forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    // O_NONBLOCK lets a pipe or device open at once, so the type has to be tested before anything
    // is read. Asking the descriptor rather than the path rules out a swap between test and use.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    UniqueFile stream(regular ? fdopen(fd, "rb") : nullptr);
    if (!stream) {
        // fdopen was tried only for a regular file, so only then does errno hold the reason. It is
        // saved because close() may overwrite it; the descriptor is still ours to close, as no
        // stream took it over.
        const int reason = regular ? errno : EINVAL;
        ::close(fd);
        errno = reason;
    }
    return stream;
#endif
}

UniqueFile createPrivateFile(const std::filesystem::path& file) {
#ifdef _WIN32
    // The "x" makes the open fail when the file exists. No permissions are set here: the new file
    // gets those its folder hands down.
    return openFile(file, "wbx");
#else
    // The permissions are set at creation, so the file is never readable by others.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return UniqueFile(stream);
#endif
}

UniqueFile createNewFile(const std::filesystem::path& file) {
#ifdef _WIN32
    return openFile(file, "wbx");
#else
    // The system takes the umask off 0666: a umask of 022 leaves 0644. O_EXCL makes the check for
    // an existing name and the creation one step.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    UniqueFile stream(::fdopen(fd, "wb"));
    if (!stream) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return stream;
#endif
}

namespace {

// The code is an errno value in the generic category. The Windows callers pass EIO or EACCES,
// because GetLastError() numbers its errors differently.
[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& file, int error) {
    throw std::filesystem::filesystem_error(what, file,
                                            std::error_code(error, std::generic_category()));
}

} // namespace

void syncFile(const std::filesystem::path& file) {
#ifdef _WIN32
    // FlushFileBuffers needs a handle with write access, although nothing is written through it.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throwFileError("Cannot sync file", file, EIO);
    const bool synced = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    if (!synced)
        throwFileError("Cannot sync file", file, EIO);
#else
    // A descriptor open for reading is enough for fsync, which also covers data written earlier
    // through other descriptors. TemporaryFile::commit() relies on this for content that another
    // writer put in by name. O_NOFOLLOW makes a link at the name an error.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throwFileError("Cannot sync file", file, errno);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throwFileError("Cannot sync file", file, error);
    }
    ::close(fd);
#endif
}

bool createEmptyPrivateFile(const std::filesystem::path& file) {
    UniqueFile created = createPrivateFile(file);
    if (!created)
        return false;
    // release() gives up ownership first, so the stream is closed once and the result of closing
    // can be returned.
    return std::fclose(created.release()) == 0;
}

bool createPrivateDirectory(const std::filesystem::path& folder) {
#ifdef _WIN32
    return std::filesystem::create_directory(folder);
#else
    if (::mkdir(folder.c_str(), S_IRWXU) == 0)
        return true;
    // EEXIST is also reported for a file or link at the name, so false does not prove that a
    // folder is there; createPrivateDirectories() checks that itself.
    if (errno == EEXIST)
        return false;
    throw std::filesystem::filesystem_error("Cannot create folder", folder,
                                            std::error_code(errno, std::generic_category()));
#endif
}

void createPrivateDirectories(const std::filesystem::path& folder) {
    // This ends the recursion. For "a/b/c" with only "a" present, the calls go down to "a",
    // return, then create "b" and "c". A relative "a" has an empty parent, which stops here too.
    if (folder.empty() || std::filesystem::is_directory(folder))
        return;
    const std::filesystem::path parent = folder.parent_path();
    // The parent of a root is the root itself; without this test a missing root would recurse
    // forever.
    if (parent != folder)
        createPrivateDirectories(parent);
    // Another process may have created the folder since the test above. That is accepted, while a
    // file in its place is an error.
    if (!createPrivateDirectory(folder) && !std::filesystem::is_directory(folder))
        throw std::filesystem::filesystem_error("Cannot create folder", folder,
                                                std::make_error_code(std::errc::not_a_directory));
}

bool flushToDisk(std::FILE* file) {
    // The order matters: the system can only sync what has left the stream's own buffer.
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

void syncFolder([[maybe_unused]] const std::filesystem::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // errno comes from whichever call failed, since fsync is skipped when open fails; in that
        // case there is also no descriptor to close.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw std::filesystem::filesystem_error("Cannot sync folder", folder,
                                                std::error_code(error, std::generic_category()));
    }
    ::close(fd);
#endif
}

EntryFacts entryFacts(const std::filesystem::path& path) {
    EntryFacts facts;
#ifdef _WIN32
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // Tested before the error, because a missing entry may set the error as well.
    if (status.type() == std::filesystem::file_type::not_found)
        return facts;
    if (error)
        throw std::filesystem::filesystem_error("Cannot examine", path, error);
    if (std::filesystem::is_symlink(status))
        facts.kind = EntryFacts::Kind::Link;
    else if (std::filesystem::is_directory(status))
        facts.kind = EntryFacts::Kind::Directory;
    else if (std::filesystem::is_regular_file(status))
        facts.kind = EntryFacts::Kind::RegularFile;
    else
        facts.kind = EntryFacts::Kind::Other;
#else
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a name further up the path is not a folder, so the entry cannot
        // exist. The defaults go back unchanged: Missing, owned by the user, not writable by
        // others.
        if (errno == ENOENT || errno == ENOTDIR)
            return facts;
        throw std::filesystem::filesystem_error("Cannot examine", path,
                                                std::error_code(errno, std::generic_category()));
    }
    if (S_ISLNK(info.st_mode))
        facts.kind = EntryFacts::Kind::Link;
    else if (S_ISDIR(info.st_mode))
        facts.kind = EntryFacts::Kind::Directory;
    else if (S_ISREG(info.st_mode))
        facts.kind = EntryFacts::Kind::RegularFile;
    else
        facts.kind = EntryFacts::Kind::Other;
    facts.ownedByUser = info.st_uid == ::geteuid();
    // Either bit is enough: 0664 gives true, 0644 false. lstat describes a link itself, which on
    // Linux has mode 0777, so a link gives true; look at kind first.
    facts.othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
#endif
    return facts;
}

bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return false;
    throwFileError("Cannot rename", from, EIO);
#else
#ifdef RENAME_NOREPLACE
    // Test and rename are one step in the system, so no other process can take the name in
    // between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // EINVAL comes from a file system without this flag and ENOSYS from a kernel without the call;
    // both go on to the link below. That way serves files only, as systems refuse hard links to
    // folders.
    if (errno != EINVAL && errno != ENOSYS)
        throwFileError("Cannot rename", from, errno);
#endif
    // a second name for the file, which the system refuses to give when the name is taken
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return false;
        throwFileError("Cannot rename", from, errno);
    }
    ::unlink(from.c_str());
    return true;
#endif
}

LockHandle tryLockFile(const std::filesystem::path& file) {
#ifdef _WIN32
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throwFileError("Cannot open the lock file", file, EACCES);
    // Offset zero with the largest length in both halves covers the whole file, whatever its size.
    OVERLAPPED whole{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
        CloseHandle(handle);
        return -1;
    }
    // INVALID_HANDLE_VALUE is -1 as a number and was ruled out above, so a held lock cannot be
    // mistaken for "none".
    return reinterpret_cast<LockHandle>(handle);
#else
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throwFileError("Cannot open the lock file", file, errno);
    // flock: held by the open file, so no other descriptor of this process frees it
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means the lock is held through another open of the file, which may also be
        // an earlier call in this process.
        if (error == EWOULDBLOCK)
            return -1;
        throwFileError("Cannot open the lock file", file, error);
    }
    return fd;
#endif
}

void unlockFile(LockHandle handle) {
    // Accepts the -1 of a failed tryLockFile(), so callers need not test for it. Otherwise closing
    // is what frees the lock, and a handle must be passed only once.
    if (handle == -1)
        return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
    ::close(static_cast<int>(handle));
#endif
}

namespace {
// Set during static initialisation, not on the first call. It uses the file clock, so it compares
// directly with last_write_time().
const std::filesystem::file_time_type startedAt = std::filesystem::file_time_type::clock::now();
} // namespace

std::filesystem::file_time_type processStartTime() {
    return startedAt;
}

std::string readableTypeName(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must go back through free.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && name)
        return name.get();
#endif
    return type.name();
}

void replaceProcess(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments) {
#ifdef _WIN32
    // The spawned program splits its one command line at blanks: quote what holds them.
    std::vector<std::wstring> wide;
    for (const std::string& argument : arguments) {
        const std::wstring text = pathFromUtf8(argument).wstring();
        wide.push_back(text.find_first_of(L" \t") == std::wstring::npos ? text
                                                                        : L"\"" + text + L"\"");
    }
    // These pointers lead into the strings of wide, so they are collected only once it is
    // complete: growing the vector could move the strings and leave the pointers dangling.
    std::vector<const wchar_t*> argv;
    for (const std::wstring& argument : wide)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    // _P_NOWAIT returns as soon as the program has started, or -1 if it could not, and then this
    // process carries on with the exception.
    if (_wspawnv(_P_NOWAIT, program.c_str(), argv.data()) == -1)
        throw std::system_error(errno, std::generic_category(),
                                "Cannot start " + utf8Text(program));
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written first.
    std::fflush(nullptr);
    std::_Exit(0);
#else
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // execv takes non-const pointers for historical reasons but does not change the strings.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only on failure, since a successful execv does not return.
    throw std::system_error(errno, std::generic_category(), "Cannot start " + utf8Text(program));
#endif
}

} // namespace corvanta::platform
