#pragma once

#include "database/Fernet.h"

#include <filesystem>
#include <memory>
#include <string>

namespace corvanta {

// The data directory, its two files and the one cipher. Start-up sets one up for the folder
// it computed; this prints the location lines and loads or creates the key file.
class StoreContext {
public:
    // The context set up last, which store objects made without one use. Throws
    // std::logic_error when none was set up: nothing here looks the folder up.
    static const StoreContext& get();

    // Sets the context up for the given data directory (created if missing) and makes it the
    // process's context. Start-up calls this with the folder it computed; tests and tools
    // with a folder of their own. Prints to std::cout. `backupDir` is the folder the backup
    // archive and the branding copies work on; empty means the data directory itself.
    static const StoreContext& setUp(const std::filesystem::path& appDir,
                                     const std::filesystem::path& backupDir = {});

    const std::filesystem::path& appDir() const { return appDir_; }
    const std::filesystem::path& dbPath() const { return dbPath_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }
    // The installed run's data folder, which backups take and restores write into in every
    // run; it differs from appDir() only in a development run.
    const std::filesystem::path& backupDir() const { return backupDir_; }
    const Fernet& cipher() const { return *cipher_; }
    // Whether the cipher runs on a key that lives only in this process (the key file could
    // not be read, created or used): nothing sealed with it can be opened after the process
    // ends. keyWarning() is then the warning line printed about it, else empty.
    bool temporaryKey() const { return !keyWarning_.empty(); }
    const std::string& keyWarning() const { return keyWarning_; }

private:
    StoreContext(std::filesystem::path appDir, std::filesystem::path backupDir);

    // Prints the location lines, obtains the key and makes the result the current context.
    static const StoreContext& install(const std::filesystem::path& appDir,
                                       const std::filesystem::path& backupDir);

    std::filesystem::path appDir_;
    std::filesystem::path dbPath_;
    std::filesystem::path keyFile_;
    std::filesystem::path backupDir_;
    void makeCipher();

    std::unique_ptr<Fernet> cipher_;
    std::string keyWarning_;
};

// Reads the key file, or creates it (owner-only, whole or not at all) when nothing is there. Lack
// of permission prints its warning line and gives a fresh in-memory key; any other file failure
// throws std::runtime_error in the system's words. Returns the content as read, unchecked.
std::string load_key(const std::filesystem::path& keyFile);

// The names the rest of the program knows them by, for the context set up last.
inline const std::filesystem::path& APP_DIR() {
    return StoreContext::get().appDir();
}
inline const std::filesystem::path& DB_PATH() {
    return StoreContext::get().dbPath();
}
inline const std::filesystem::path& KEY_FILE() {
    return StoreContext::get().keyFile();
}
inline const Fernet& cipher() {
    return StoreContext::get().cipher();
}

} // namespace corvanta
