#include "database/StoreContext.h"

#include "common/PathText.h"
#include "common/Platform.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace corvanta {

namespace {

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// A file failure in the words of the system, naming the file.
[[noreturn]] void throwFileError(int error, const std::filesystem::path& file) {
    throw std::runtime_error(std::generic_category().message(error) + ": '" + utf8Text(file) + "'");
}

std::string temporaryKey(const char* what, const std::filesystem::path& keyFile) {
    std::cout << "⚠️ Warning: Cannot " << what << " " << utf8Text(keyFile)
              << ". Using temporary key." << std::endl;
    return Fernet::generateKey();
}

std::string createKeyFile(const std::filesystem::path& keyFile) {
    platform::UniqueFile file = platform::createPrivateFile(keyFile);
    if (!file) {
        const int error = errno;
        if (isPermissionError(error))
            return temporaryKey("create", keyFile);
        throwFileError(error, keyFile);
    }
    std::string key = Fernet::generateKey();
    const bool written = std::fwrite(key.data(), 1, key.size(), file.get()) == key.size();
    const int writeError = errno;
    const bool closed = std::fclose(file.release()) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        // The file is this run's own; a half-written key would lock every later start out
        // of its tax PINs, so it goes and the next start makes a whole one.
        std::error_code ignored;
        std::filesystem::remove(keyFile, ignored);
        throwFileError(written ? closeError : writeError, keyFile);
    }
    std::cout << "✅ Created encryption key: " << utf8Text(keyFile) << std::endl;
    return key;
}

std::string readKeyFile(const std::filesystem::path& keyFile) {
    platform::UniqueFile file = platform::openFile(keyFile, "rb");
    if (!file) {
        const int error = errno;
        if (isPermissionError(error))
            return temporaryKey("read", keyFile);
        throwFileError(error, keyFile);
    }
    std::string content;
    if (!platform::readToEnd(file.get(), content))
        throwFileError(errno, keyFile);
    return content;
}

std::unique_ptr<Fernet> makeCipher(const std::filesystem::path& keyFile) {
    try {
        return std::make_unique<Fernet>(load_key(keyFile));
    } catch (const std::exception& e) {
        std::cout << "⚠️ Warning: Encryption setup failed: " << e.what() << std::endl;
        return std::make_unique<Fernet>(Fernet::generateKey());
    }
}

// Every context ever set up stays alive, so that references handed out earlier in the
// process (tests set up many) never dangle; the last one is the current one.
std::vector<std::unique_ptr<StoreContext>>& contexts() {
    static std::vector<std::unique_ptr<StoreContext>> all;
    return all;
}

} // namespace

StoreContext::StoreContext(std::filesystem::path appDir, std::filesystem::path backupDir)
    : appDir_(std::move(appDir))
    , dbPath_(appDir_ / "Corvanta.db")
    , keyFile_(appDir_ / "secret.key")
    , backupDir_(backupDir.empty() ? appDir_ : std::move(backupDir)) {}

const StoreContext& StoreContext::install(const std::filesystem::path& appDir,
                                          const std::filesystem::path& backupDir) {
    std::unique_ptr<StoreContext> context(new StoreContext(appDir, backupDir));
    std::cout << "📁 Database directory: " << utf8Text(context->appDir_) << std::endl;
    std::cout << "📄 Database path: " << utf8Text(context->dbPath_) << std::endl;
    context->cipher_ = makeCipher(context->keyFile_);
    contexts().push_back(std::move(context));
    return *contexts().back();
}

const StoreContext& StoreContext::get() {
    if (contexts().empty())
        throw std::logic_error("The store's data directory was not set up");
    return *contexts().back();
}

const StoreContext& StoreContext::setUp(const std::filesystem::path& appDir,
                                        const std::filesystem::path& backupDir) {
    platform::createPrivateDirectories(appDir);
    return install(appDir, backupDir);
}

std::string load_key(const std::filesystem::path& keyFile) {
    // A path whose status cannot be read counts as missing; creating it then tells why.
    std::error_code unknown;
    if (!std::filesystem::exists(keyFile, unknown))
        return createKeyFile(keyFile);
    return readKeyFile(keyFile);
}

} // namespace corvanta
