/*
 * Points the process's home and store at one temporary folder, which must happen before a test
 * opens the store.
 */
#include "support/TestEnvironment.h"

#include "support/CaptureStdout.h"
#include "support/TempDir.h"

#include "database/StoreContext.h"

#include <cstdlib>

namespace corvanta::testing {

namespace {
TempDir& processFolder() {
    // Built on first use and destroyed at normal process exit, which removes the home and data
    // folders below it.
    static TempDir folder;
    return folder;
}
} // namespace

const std::filesystem::path& testHome() {
    static const std::filesystem::path home = processFolder() / "home";
    return home;
}

void prepareTestProcess() {
    std::filesystem::create_directories(testHome());
#ifdef _WIN32
    _putenv_s("USERPROFILE", testHome().string().c_str());
    _putenv_s("LOCALAPPDATA", "");
#else
    setenv("HOME", testHome().c_str(), 1);
    unsetenv("LOCALAPPDATA");
#endif
    CaptureStdout quiet;
    StoreContext::setUp(processFolder() / "data");
}

} // namespace corvanta::testing
