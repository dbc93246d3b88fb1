#pragma once

#include "common/SystemServices.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::testing {

// Thrown by ScriptedServices::exitProcess in place of ending the test process. It is not a
// std::exception, so that code which catches every failure does not swallow it.
struct ProcessExit {
    int status;
};

// A scripted stand-in for the dialogs and the operating system: records what was shown and
// answers from queues the test fills. Installed for the object's lifetime.
class ScriptedServices final : public SystemServices {
public:
    struct Message {
        std::string kind; // "info", "warning", "error", "question"
        std::string title;
        std::string text;
    };
    struct Dialog {
        std::string kind; // "open", "save"
        FileDialogOptions options;
    };
    struct Progress {
        std::uint64_t done;
        std::uint64_t total;
    };
    struct ProgressRun {
        std::string title;
        std::vector<Progress> reports;
    };

    ScriptedServices();
    ~ScriptedServices() override;

    // Answers, taken in order; an empty queue answers "No" and "cancelled".
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<std::filesystem::path>> fileAnswers;
    // The file type picked with each answer of askSaveFileAndType, in order; none: the first.
    std::deque<std::size_t> fileTypeAnswers;
    // What openWithDefaultApplication returns.
    bool openSucceeds = true;

    std::vector<Message> messages;
    std::vector<Dialog> dialogs;
    std::vector<std::filesystem::path> openedFiles;
    // How often restartProcess was called.
    int restarts = 0;
    // Each runWithProgress, run at once on the calling thread.
    std::vector<ProgressRun> progressRuns;

    void showInfo(const std::string& title, const std::string& text) override;
    void showWarning(const std::string& title, const std::string& text) override;
    void showError(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
    std::optional<std::filesystem::path> askOpenFileName(const FileDialogOptions& o) override;
    std::optional<std::filesystem::path> askSaveFileName(const FileDialogOptions& o) override;
    std::optional<ChosenFile> askSaveFileAndType(const FileDialogOptions& o) override;
    bool openWithDefaultApplication(const std::filesystem::path& file) override;
    void runWithProgress(const std::string& title,
                         const std::function<void(const ProgressReporter&)>& work) override;
    [[noreturn]] void exitProcess(int status) override;
    // Counts the restart, then ends as exitProcess(0) does: the old process's part is over.
    [[noreturn]] void restartProcess() override;

private:
    std::optional<std::filesystem::path> nextFile(const char* kind, const FileDialogOptions& o);
    SystemServices* previous_ = nullptr;
};

} // namespace corvanta::testing
