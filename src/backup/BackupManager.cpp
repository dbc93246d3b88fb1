#include "backup/BackupManager.h"

#include "backup/MemberPath.h"
#include "backup/RestoreRecovery.h"
#include "backup/RestoreStaging.h"
#include "backup/ZipArchive.h"
#include "backup/ZipError.h"
#include "common/Clock.h"
#include "common/FailureTrace.h"
#include "common/PathSafety.h"
#include "common/PathText.h"
#include "common/Platform.h"
#include "common/SystemServices.h"
#include "common/TemporaryFile.h"
#include "common/WorkFiles.h"
#include "database/DatabaseFile.h"
#include "database/Fernet.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include <zip.h>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

const FileType ZIP_FILES{"ZIP Files", "*.zip"};

const char* const CONFIRM_RESTORE_TEXT =
    "⚠️ WARNING: This will overwrite ALL current data!\n\n"
    "Backup files include:\n- Database\n- Encryption keys\n- Settings\n\nContinue?";

const char* const PINS_LOST_TEXT =
    "⚠️ The customers' tax PINs in the database this restore leaves in place cannot be opened "
    "with the encryption key it leaves in place ({reason}).\n\n"
    "If you go on, those tax PINs can never be read again.\n\nRestore anyway?";

const char* const DATABASE_FILE = "Corvanta.db";
const char* const KEY_FILE = "secret.key";
// SQLite's companions of the database file: a journal or WAL left by the replaced database
// would be played into the restored one when it is next opened.
const std::array<const char*, 3> DATABASE_SIDE_FILES{"-journal", "-wal", "-shm"};

std::string suggestedFileName() {
    LocalDateTime t = clock().now();
    char name[64];
    std::snprintf(name, sizeof name, "Corvanta_Backup_%04d-%02d-%02d_%02d-%02d-%02d.zip", t.year,
                  t.month, t.day, t.hour, t.minute, t.second);
    return name;
}

std::time_t modificationTime(const fs::path& file) {
    auto written = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(written));
}

std::optional<ZipArchive> openBackup(const fs::path& file) {
    // an empty file holds no end record, so it is no archive, whatever libzip makes of it
    if (fs::is_regular_file(file) && fs::file_size(file) == 0)
        return std::nullopt;
    try {
        return ZipArchive::openForReading(file);
    } catch (const ZipError& e) {
        if (e.code() == ZIP_ER_NOZIP)
            return std::nullopt;
        throw;
    }
}

// Damage to the member's data or header (a header whose lengths point past the end of the
// file makes libzip seek out of range: ZIP_ER_INVAL); other failures (an encrypted member,
// an unknown compression method, lack of memory) keep their own message.
bool isDamage(int code) {
    switch (code) {
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_INCONS:
    case ZIP_ER_NOZIP:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_INVAL:
        return true;
    default:
        return false;
    }
}

template <typename Sink> void readMember(const ZipArchive& archive, zip_uint64_t index, Sink sink) {
    std::vector<char> buffer(1 << 16);
    ZipMemberReader reader = archive.openMember(index);
    while (std::size_t count = reader.read(buffer.data(), buffer.size()))
        sink(buffer.data(), count);
}

// Written owner-only whatever the archive says (the key file among them), and on the disk
// before the restore moves it into place.
void writeMember(const ZipArchive& archive, zip_uint64_t index, const fs::path& file,
                 const std::function<void(std::size_t)>& progress) {
    auto fail = [&] {
        throw fs::filesystem_error("Cannot write file", file,
                                   std::error_code(errno, std::generic_category()));
    };
    // a member named twice: the later one wins, as it would over the data folder itself
    if (fs::is_regular_file(fs::symlink_status(file)))
        fs::remove(file);
    platform::UniqueFile out = platform::createPrivateFile(file);
    if (!out)
        fail();
    readMember(archive, index, [&](const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, out.get()) != size)
            fail();
        progress(size);
    });
    if (!platform::flushToDisk(out.get()))
        fail();
    if (std::fclose(out.release()) != 0)
        fail();
}

// Every member is read to its end, which makes libzip compare its CRC-32; the first damaged
// one fails the restore before anything in the data folder has changed.
void stageMembers(const ZipArchive& archive, RestoreStaging& staging,
                  const ProgressReporter& report) {
    const zip_uint64_t count = archive.memberCount();
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < count; ++i)
        total += archive.memberSize(i);
    std::uint64_t done = 0;
    auto progress = [&](std::size_t bytes) {
        done += bytes;
        report(done, total);
    };
    for (zip_uint64_t i = 0; i < count; ++i) {
        const std::string name = archive.memberName(i);
        const fs::path relative = safeMemberPath(name);
        try {
            if (relative.empty() || namesFolder(name)) {
                if (!relative.empty())
                    staging.addFolder(relative);
                readMember(archive, i, [&](const char*, std::size_t size) { progress(size); });
            } else {
                writeMember(archive, i, staging.fileSlot(relative), progress);
            }
        } catch (const ZipError& e) {
            if (!isDamage(e.code()))
                throw;
            throw std::runtime_error("Corrupted file: " + name);
        }
    }
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::optional<std::string> fileText(const fs::path& file) {
    if (platform::entryFacts(file).kind != platform::EntryFacts::Kind::RegularFile)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Whether every tax PIN of the database opens with the key; a file that is no database the
// program can read holds none it could open anyway.
bool pinsOpenWith(const fs::path& database, const std::optional<std::string>& key) {
    std::vector<std::string> tokens;
    try {
        if (platform::entryFacts(database).kind == platform::EntryFacts::Kind::RegularFile)
            tokens = DatabaseFile(database).taxPinTokens();
    } catch (const std::exception&) {
        return true;
    }
    if (tokens.empty())
        return true;
    if (!key)
        return false;
    try {
        const Fernet cipher(*key);
        for (const auto& token : tokens)
            cipher.decrypt(token);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Why the tax PINs would not open after the restore; nullopt when they would.
std::optional<std::string> pinsLostReason(const fs::path& appDir, const RestoreStaging& staging) {
    const bool newDatabase = staging.holdsFile(DATABASE_FILE);
    const bool newKey = staging.holdsFile(KEY_FILE);
    const fs::path database =
        newDatabase ? staging.stagedPath(DATABASE_FILE) : appDir / DATABASE_FILE;
    const auto key = fileText(newKey ? staging.stagedPath(KEY_FILE) : appDir / KEY_FILE);
    if (pinsOpenWith(database, key))
        return std::nullopt;
    if (newDatabase && !newKey)
        return "the backup holds no secret.key";
    if (newKey && !newDatabase)
        return "the backup holds a secret.key but no database";
    return "the backup's secret.key does not fit its database";
}

std::string pinsLostQuestion(const std::string& reason) {
    std::string text = PINS_LOST_TEXT;
    text.replace(text.find("{reason}"), 8, reason);
    return text;
}

void retireStaleDatabaseFiles(RestoreStaging& staging) {
    if (!staging.holdsFile(DATABASE_FILE))
        return;
    for (const char* suffix : DATABASE_SIDE_FILES) {
        fs::path side = std::string(DATABASE_FILE) + suffix;
        if (!staging.holdsFile(side))
            staging.retire(side);
    }
}

} // namespace

BackupManager::BackupManager(fs::path appDir)
    : app_dir(std::move(appDir))
    , files_to_backup{DATABASE_FILE, KEY_FILE, "assets"} {
    platform::createPrivateDirectories(app_dir);
    std::cout << "📁 Backup directory: " << utf8Text(app_dir) << '\n';
}

bool BackupManager::create_backup() {
    SystemServices& services = systemServices();
    std::optional<fs::path> destination;
    try {
        destination =
            services.askSaveFileName({"Save Backup", {ZIP_FILES}, ".zip", suggestedFileName()});
        if (!destination)
            return false;
        services.runWithProgress("Creating Backup", [&](const ProgressReporter& report) {
            writeArchive(*destination, report);
        });
        services.showInfo("Backup Successful",
                          "✅ Backup saved successfully!\n\n📁 Location: " + utf8Text(*destination));
        return true;
    } catch (const std::exception& e) {
        services.showError("Backup Failed", std::string("❌ Backup failed:\n\n") + e.what());
        std::cout << "❌ Backup error: " << e.what() << '\n';
        printFailureTrace(std::cerr, "create_backup", e);
        // what a backup killed earlier left beside the chosen file and in the data folder
        if (destination)
            removeStaleWorkFiles(destination->parent_path());
        removeStaleWorkFiles(app_dir);
        return false;
    }
}

// The archive is written beside the destination and renamed onto it when complete, so a
// failure leaves any earlier file at the destination as it was.
// The database is archived as a snapshot, copied into a work file of the data folder; the
// copies live until the archive has read them.
void BackupManager::writeArchive(const fs::path& destination,
                                 const ProgressReporter& report) const {
    TemporaryFile pending(destination, TemporaryFile::Access::OwnerOnly);
    ZipArchive archive = ZipArchive::create(pending.path());
    std::vector<std::unique_ptr<TemporaryFile>> snapshots;
    for (const auto& name : files_to_backup)
        addSource(archive, name, snapshots);
    archive.close(report);
    pending.commit();
}

// A link at any of the names is skipped: what it points at lies outside the data folder.
void BackupManager::addSource(ZipArchive& archive, const std::string& name,
                              std::vector<std::unique_ptr<TemporaryFile>>& snapshots) const {
    const fs::path source = app_dir / pathFromUtf8(name);
    switch (platform::entryFacts(source).kind) {
    case platform::EntryFacts::Kind::RegularFile:
        if (name == DATABASE_FILE) {
            snapshots.push_back(snapshotOf(source));
            archive.addFile(name, snapshots.back()->path(), modificationTime(source));
        } else {
            archive.addFile(name, source, modificationTime(source));
        }
        std::cout << "✅ Backed up: " << name << '\n';
        break;
    case platform::EntryFacts::Kind::Directory:
        addFolder(archive, source);
        break;
    case platform::EntryFacts::Kind::Link:
        std::cout << "⚠️ Skipped (link): " << name << '\n';
        break;
    default:
        std::cout << "⚠️ Skipped (not found): " << name << '\n';
        break;
    }
}

// A consistent copy of the database however busy another copy of the program is writing
// it, checked before the backup can be reported saved.
std::unique_ptr<TemporaryFile> BackupManager::snapshotOf(const fs::path& database) const {
    auto copy = std::make_unique<TemporaryFile>(database, TemporaryFile::Access::OwnerOnly);
    DatabaseFile(database).copyTo(copy->path());
    return copy;
}

// Top-down: a folder's own files, then its subfolders, each in name order. Links are skipped
// with a line naming them, only regular files are taken (reading a pipe would never end),
// and the program's own work files stay out.
void BackupManager::addFolder(ZipArchive& archive, const fs::path& folder) const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> subfolders;
    for (const auto& entry : entries) {
        switch (platform::entryFacts(entry).kind) {
        case platform::EntryFacts::Kind::Directory:
            subfolders.push_back(entry);
            break;
        case platform::EntryFacts::Kind::RegularFile:
            if (!isWorkFileName(entry.filename().string()))
                addMember(archive, entry);
            break;
        case platform::EntryFacts::Kind::Link:
            std::cout << "⚠️ Skipped (link): "
                      << utf8Text(entry.lexically_relative(app_dir).make_preferred()) << '\n';
            break;
        default:
            break;
        }
    }
    for (const auto& subfolder : subfolders)
        addFolder(archive, subfolder);
}

void BackupManager::addMember(ZipArchive& archive, const fs::path& file) const {
    fs::path relative = file.lexically_relative(app_dir);
    archive.addFile(utf8GenericText(relative), file, modificationTime(file));
    std::cout << "✅ Backed up: " << utf8Text(relative.make_preferred()) << '\n';
}

bool BackupManager::restore_backup() {
    SystemServices& services = systemServices();
    try {
        if (!services.askYesNo("Confirm Restore", CONFIRM_RESTORE_TEXT))
            return false;
        auto source = services.askOpenFileName({"Select Backup File", {ZIP_FILES}, "", ""});
        if (!source || !fs::exists(*source)) {
            services.showError("Error", "Backup file not found!");
            return false;
        }
        std::optional<ZipArchive> archive = openBackup(*source);
        if (!archive) {
            services.showError("Error", "Not a valid ZIP file!");
            return false;
        }
        if (!restoreFrom(*archive, *source))
            return false;
        services.showInfo("Restore Successful", "✅ Data restored successfully!\n\n"
                                                "Corvanta will now start again on the "
                                                "restored data.");
    } catch (const std::exception& e) {
        services.showError("Restore Failed", std::string("❌ Restore failed:\n\n") + e.what());
        printFailureTrace(std::cerr, "restore_backup", e);
        return false;
    }
    // The open store connections and pages hold the replaced data: a new start reads it.
    services.restartProcess();
    std::abort(); // not reached: GCC does not see [[noreturn]] through the virtual call
}

// A restore cut short earlier is settled first, so that this one starts from a whole state.
// Before anything is replaced, the tax PINs the restore leaves in place must open with the
// key it leaves in place, or the user agrees to lose them. False when declined.
bool BackupManager::restoreFrom(const ZipArchive& archive, const fs::path& source) const {
    SystemServices& services = systemServices();
    const std::vector<std::string> leftAlone = recover_interrupted_restore(app_dir);
    if (!leftAlone.empty())
        services.showWarning("Restore", joinedLines(leftAlone));
    RestoreStaging staging(app_dir);
    auto commit = [&] {
        std::cout << "📁 Restoring from: " << utf8Text(source) << '\n';
        retireStaleDatabaseFiles(staging);
        staging.commit();
    };
    std::optional<std::string> pinsLost;
    services.runWithProgress("Restoring Backup", [&](const ProgressReporter& report) {
        stageMembers(archive, staging, report);
        pinsLost = pinsLostReason(app_dir, staging);
        if (!pinsLost)
            commit();
    });
    if (!pinsLost)
        return true;
    if (!services.askYesNo("Confirm Restore", pinsLostQuestion(*pinsLost)))
        return false;
    services.runWithProgress("Restoring Backup", [&](const ProgressReporter&) { commit(); });
    return true;
}

} // namespace corvanta
