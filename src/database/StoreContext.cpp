#include "database/StoreContext.h"

#include "common/PathText.h"
#include "common/Platform.h"
#include "common/WorkFiles.h"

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

// The key, and the warning line printed when it is a temporary one.
struct ObtainedKey {
    std::string key;
    std::string warning;
};

ObtainedKey temporaryKey(const char* what, const std::filesystem::path& keyFile) {
    const std::string warning = "⚠️ Warning: Cannot " + std::string(what) + " " +
                                utf8Text(keyFile) + ". Using temporary key.";
    std::cout << warning << std::endl;
    return {Fernet::generateKey(), warning};
}

ObtainedKey readKeyFile(const std::filesystem::path& keyFile);

// The key is written to a work file beside the key file, put on the disk and only then given
// the key file's name, so that the key file is never seen empty or half written, even after
// a kill or a power cut; a key file another process made meanwhile wins.
ObtainedKey createKeyFile(const std::filesystem::path& keyFile) {
    const std::filesystem::path folder = keyFile.parent_path();
    std::filesystem::path work;
    platform::UniqueFile file;
    do {
        work = newWorkFileName(folder);
        file = platform::createPrivateFile(work);
    } while (!file && errno == EEXIST);
    if (!file) {
        const int error = errno;
        if (isPermissionError(error))
            return temporaryKey("create", keyFile);
        throwFileError(error, keyFile);
    }
    auto discard = [&work, &keyFile](int error) {
        std::error_code ignored;
        std::filesystem::remove(work, ignored);
        throwFileError(error, keyFile);
    };
    std::string key = Fernet::generateKey();
    const bool written = std::fwrite(key.data(), 1, key.size(), file.get()) == key.size();
    const int writeError = errno;
    const bool synced = written && platform::flushToDisk(file.get());
    const int syncError = errno;
    const bool closed = std::fclose(file.release()) == 0;
    const int closeError = errno;
    if (!written || !synced || !closed)
        discard(!written ? writeError : !synced ? syncError : closeError);
    bool placed = false;
    try {
        placed = platform::renameWithoutReplacing(work, keyFile);
        if (placed)
            platform::syncFolder(folder.empty() ? "." : folder);
    } catch (const std::filesystem::filesystem_error& e) {
        discard(e.code().value());
    }
    if (!placed) {
        std::error_code ignored;
        std::filesystem::remove(work, ignored);
        return readKeyFile(keyFile);
    }
    std::cout << "✅ Created encryption key: " << utf8Text(keyFile) << std::endl;
    return {key, {}};
}

ObtainedKey readKeyFile(const std::filesystem::path& keyFile) {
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
    return {content, {}};
}

ObtainedKey obtainKey(const std::filesystem::path& keyFile) {
    // A path whose status cannot be read counts as missing; creating it then tells why.
    std::error_code unknown;
    if (!std::filesystem::exists(keyFile, unknown))
        return createKeyFile(keyFile);
    return readKeyFile(keyFile);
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
    context->makeCipher();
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

void StoreContext::makeCipher() {
    try {
        ObtainedKey obtained = obtainKey(keyFile_);
        cipher_ = std::make_unique<Fernet>(obtained.key);
        keyWarning_ = std::move(obtained.warning);
    } catch (const std::exception& e) {
        keyWarning_ = std::string("⚠️ Warning: Encryption setup failed: ") + e.what();
        std::cout << keyWarning_ << std::endl;
        cipher_ = std::make_unique<Fernet>(Fernet::generateKey());
    }
}

std::string load_key(const std::filesystem::path& keyFile) {
    return obtainKey(keyFile).key;
}

} // namespace corvanta
