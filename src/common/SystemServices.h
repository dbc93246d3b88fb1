#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvanta {

struct FileType {
    std::string description; // "ZIP Files"
    std::string pattern;     // "*.zip"
};

struct FileDialogOptions {
    std::string title;
    std::vector<FileType> fileTypes;
    std::string defaultExtension; // ".zip"
    std::string initialFileName;
};

// A file name chosen in a save dialog and which of the dialog's file types was picked with
// it (an index into FileDialogOptions::fileTypes).
struct ChosenFile {
    std::filesystem::path path;
    std::size_t fileType = 0;
};

// How far a long piece of work has come, in bytes; callable from any thread.
using ProgressReporter = std::function<void(std::uint64_t bytesDone, std::uint64_t bytesTotal)>;

// Everything that talks to the user or to the operating system outside the window's own
// widgets. The desktop program installs the Qt implementation; tests install a scripted
// one that records what was shown and answers as told.
class SystemServices {
public:
    virtual ~SystemServices() = default;

    virtual void showInfo(const std::string& title, const std::string& text) = 0;
    virtual void showWarning(const std::string& title, const std::string& text) = 0;
    virtual void showError(const std::string& title, const std::string& text) = 0;
    // Every question asked deletes, resets or replaces data, so No is the default answer.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;

    // nullopt when the user cancels
    virtual std::optional<std::filesystem::path> askOpenFileName(const FileDialogOptions& o) = 0;
    virtual std::optional<std::filesystem::path> askSaveFileName(const FileDialogOptions& o) = 0;
    // A save dialog whose file types are choices of their own (the syntax of an export).
    // The default asks askSaveFileName and takes the first type.
    virtual std::optional<ChosenFile> askSaveFileAndType(const FileDialogOptions& o);

    // Opens a file with the system's default application; false when that failed.
    virtual bool openWithDefaultApplication(const std::filesystem::path& file) = 0;

    // Runs work that can take long to its end and rethrows what it throws. The desktop runs
    // it off the interface thread, keeps the window painting and, once it has lasted about
    // half a second, shows a progress dialog with the title and the bytes reported. The
    // default runs it here and now.
    virtual void runWithProgress(const std::string& title,
                                 const std::function<void(const ProgressReporter&)>& work);

    // Ends the process at once with the given status.
    [[noreturn]] virtual void exitProcess(int status) = 0;
    // Ends the process at once and starts the program again, as the user started it, so that
    // it reads its data afresh (after a restore replaced it).
    [[noreturn]] virtual void restartProcess() = 0;
};

// The services in use; throws std::logic_error when none were installed.
SystemServices& systemServices();

// Installs the services for the whole process (not owned); nullptr uninstalls.
void setSystemServices(SystemServices* services);

} // namespace corvanta
