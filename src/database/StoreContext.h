#pragma once

#include "database/Fernet.h"

#include <filesystem>
#include <memory>
#include <string>

namespace corvanta {

// The process-wide data directory, its two files and the one cipher, set up once when the
// store is first used: prints the location lines and loads or creates the key file.
class StoreContext {
public:
    // The context of this process; sets it up from the real environment on first use.
    static const StoreContext& get();

    // Sets the context up for the given data directory (created if missing) and makes it the
    // process's context. Start-up goes through get(); tests and tools call this with a
    // folder of their own. Prints to std::cout.
    static const StoreContext& setUp(const std::filesystem::path& appDir);

    // The data directory of this process, without reading the key: the context's when one
    // is set up, otherwise the one the data directory rule gives (created if need be).
    static std::filesystem::path dataDirectory();

    const std::filesystem::path& appDir() const { return appDir_; }
    const std::filesystem::path& dbPath() const { return dbPath_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }
    const Fernet& cipher() const { return *cipher_; }

private:
    explicit StoreContext(std::filesystem::path appDir);

    // Prints the location lines, obtains the key and makes the result the current context.
    static const StoreContext& install(const std::filesystem::path& appDir);

    std::filesystem::path appDir_;
    std::filesystem::path dbPath_;
    std::filesystem::path keyFile_;
    std::unique_ptr<Fernet> cipher_;
};

// Applies the data directory rule for this process and, in an installed run, creates the
// folder.
std::filesystem::path get_app_data_path();

// Reads the key file, or creates it (owner-only) when nothing is there. Lack of permission
// prints its warning line and gives a fresh in-memory key; any other file failure throws
// std::runtime_error in the system's words. Returns the content as read, unchecked.
std::string load_key(const std::filesystem::path& keyFile);

// The names the rest of the program knows them by.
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
