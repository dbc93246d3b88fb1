/*
 * Declares the Qt-backed SystemServices, an object that adds no data of its own. The program's
 * main creates it after the application object, which Qt needs before any widget is built, and
 * installs it with setSystemServices.
 */
#pragma once

#include "common/SystemServices.h"

class QWidget;

namespace corvanta {

// The desktop's own message boxes, file dialogs and default applications, opened over the
// window the user is working in.
class QtSystemServices final : public SystemServices {
public:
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
    // Neither this nor restartProcess comes back: code after the call is not reached, and the
    // caller's local objects are not destroyed.
    [[noreturn]] void exitProcess(int status) override;
    [[noreturn]] void restartProcess() override;

private:
    static QWidget* dialogParent();
};

} // namespace corvanta
