#include "common/Platform.h"

#include "common/PathText.h"

#include <cerrno>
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
#include <windows.h>
#else
#include <fcntl.h>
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
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

UniqueFile openFile(const std::filesystem::path& file, const char* mode) {
#ifdef _WIN32
    const std::string narrow(mode);
    return UniqueFile(_wfopen(file.c_str(), std::wstring(narrow.begin(), narrow.end()).c_str()));
#else
    return UniqueFile(std::fopen(file.c_str(), mode));
#endif
}

UniqueFile createPrivateFile(const std::filesystem::path& file) {
#ifdef _WIN32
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

bool createEmptyPrivateFile(const std::filesystem::path& file) {
    UniqueFile created = createPrivateFile(file);
    if (!created)
        return false;
    return std::fclose(created.release()) == 0;
}

bool createPrivateDirectory(const std::filesystem::path& folder) {
#ifdef _WIN32
    return std::filesystem::create_directory(folder);
#else
    if (::mkdir(folder.c_str(), S_IRWXU) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw std::filesystem::filesystem_error("Cannot create folder", folder,
                                            std::error_code(errno, std::generic_category()));
#endif
}

void createPrivateDirectories(const std::filesystem::path& folder) {
    if (folder.empty() || std::filesystem::is_directory(folder))
        return;
    const std::filesystem::path parent = folder.parent_path();
    if (parent != folder)
        createPrivateDirectories(parent);
    if (!createPrivateDirectory(folder) && !std::filesystem::is_directory(folder))
        throw std::filesystem::filesystem_error("Cannot create folder", folder,
                                                std::make_error_code(std::errc::not_a_directory));
}

bool flushToDisk(std::FILE* file) {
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
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw std::filesystem::filesystem_error("Cannot sync folder", folder,
                                                std::error_code(error, std::generic_category()));
    }
    ::close(fd);
#endif
}

std::string readableTypeName(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && name)
        return name.get();
#endif
    return type.name();
}

} // namespace corvanta::platform
