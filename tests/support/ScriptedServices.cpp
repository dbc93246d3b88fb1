/*
 * Replaces the installed system services while it lives. Each call is recorded first and then
 * answered from its queue, and calls that would end the process throw ProcessExit instead.
 */
#include "support/ScriptedServices.h"

namespace corvanta::testing {

// systemServices may throw logic_error; then there is nothing to put back and the destructor
// installs null. Nested instances must be destroyed in reverse order, or the wrong one is
// restored.
ScriptedServices::ScriptedServices() {
    try {
        previous_ = &systemServices();
    } catch (const std::logic_error&) {
        previous_ = nullptr;
    }
    setSystemServices(this);
}

ScriptedServices::~ScriptedServices() {
    setSystemServices(previous_);
}

void ScriptedServices::showInfo(const std::string& title, const std::string& text) {
    messages.push_back({"info", title, text});
}

void ScriptedServices::showWarning(const std::string& title, const std::string& text) {
    messages.push_back({"warning", title, text});
}

void ScriptedServices::showError(const std::string& title, const std::string& text) {
    messages.push_back({"error", title, text});
}

bool ScriptedServices::askYesNo(const std::string& title, const std::string& text) {
    messages.push_back({"question", title, text});
    if (yesNoAnswers.empty())
        return false;
    bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

// Open and save dialogs share one answer queue, so answers must be queued in the order the dialogs
// appear. A queued nullopt cancels just that dialog.
std::optional<std::filesystem::path> ScriptedServices::nextFile(const char* kind,
                                                                const FileDialogOptions& o) {
    dialogs.push_back({kind, o});
    if (fileAnswers.empty())
        return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedServices::askOpenFileName(const FileDialogOptions& o) {
    return nextFile("open", o);
}

std::optional<std::filesystem::path> ScriptedServices::askSaveFileName(const FileDialogOptions& o) {
    return nextFile("save", o);
}

std::optional<ChosenFile> ScriptedServices::askSaveFileAndType(const FileDialogOptions& o) {
    std::optional<std::filesystem::path> path = nextFile("save", o);
    // The type answer is used up even if the dialog is cancelled, which keeps both queues in step.
    std::size_t type = 0;
    if (!fileTypeAnswers.empty()) {
        type = fileTypeAnswers.front();
        fileTypeAnswers.pop_front();
    }
    if (!path)
        return std::nullopt;
    return ChosenFile{*path, type};
}

bool ScriptedServices::openWithDefaultApplication(const std::filesystem::path& file) {
    openedFiles.push_back(file);
    return openSucceeds;
}

void ScriptedServices::runWithProgress(const std::string& title,
                                       const std::function<void(const ProgressReporter&)>& work) {
    progressRuns.push_back({title, {}});
    // Kept as an index because a nested run would add to the vector and could move its elements.
    std::size_t run = progressRuns.size() - 1;
    work([this, run](std::uint64_t done, std::uint64_t total) {
        progressRuns[run].reports.push_back({done, total});
    });
}

// The count is raised before the throw, so a test can still read it after catching ProcessExit.
void ScriptedServices::restartProcess() {
    ++restarts;
    throw ProcessExit{0};
}

void ScriptedServices::exitProcess(int status) {
    throw ProcessExit{status};
}

} // namespace corvanta::testing
