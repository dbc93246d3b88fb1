/*
 * Runs a restore with scripted answers, either in a forked child that kills itself at a chosen
 * step or in this process to record the step names. Both rely on the restore's step hook.
 */
#include "support/CrashedRestore.h"

#include "backup/BackupManager.h"
#include "backup/RestoreStaging.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedServices.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace corvanta::testing {

namespace {

void restore(const std::filesystem::path& appDir, const std::filesystem::path& archive) {
    ScriptedServices services;
    // Queued up front: yes to the question, then the archive as the chosen file.
    services.yesNoAnswers.push_back(true);
    services.fileAnswers.push_back(archive);
    try {
        BackupManager(appDir).restore_backup();
    } catch (const ProcessExit&) {
        // a successful restore ends the process
    }
}

} // namespace

bool killRestoreAt(const std::filesystem::path& appDir, const std::filesystem::path& archive,
                   const std::string& step) {
    // Text still buffered at the fork would be copied into the child and could appear twice.
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::ostringstream discarded;
        std::cout.rdbuf(discarded.rdbuf());
        std::cerr.rdbuf(discarded.rdbuf());
        // SIGKILL cannot be caught, so no destructor or handler tidies up after the restore.
        setRestoreStepHook([&step](const std::string& next) {
            if (next == step)
                std::raise(SIGKILL);
        });
        restore(appDir, archive);
        // Reached if the step never came up; _exit keeps the child from running the parent's exit
        // handlers.
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> restoreSteps(const std::filesystem::path& appDir,
                                      const std::filesystem::path& archive) {
    std::vector<std::string> steps;
    setRestoreStepHook([&steps](const std::string& step) { steps.push_back(step); });
    {
        CaptureStdout quiet;
        restore(appDir, archive);
    }
    // The hook refers to the local vector, so it is cleared before returning.
    setRestoreStepHook({});
    return steps;
}

} // namespace corvanta::testing
