#include "database/DatabaseManager.h"

#include "common/PathText.h"

#include <sqlite3.h>

#include <system_error>

namespace corvanta {

namespace {

// How many engine steps pass between two questions whether to stop: often enough that a
// stale search ends within a fraction of a millisecond, rarely enough to cost nothing.
constexpr int stepsBetweenChecks = 1000;

int askStop(void* store) {
    const auto& stop = *static_cast<const std::function<bool()>*>(store);
    return stop() ? 1 : 0;
}

} // namespace

std::unique_ptr<DatabaseManager> DatabaseManager::openForReading(const StoreContext& context,
                                                                 const std::filesystem::path& file,
                                                                 std::function<bool()> stop) {
    std::unique_ptr<DatabaseManager> reader(new DatabaseManager(context, file, ReadingOnly{}));
    reader->stop_ = std::move(stop);
    if (reader->stop_)
        sqlite3_progress_handler(reader->conn().handle(), stepsBetweenChecks, askStop,
                                 &reader->stop_);
    return reader;
}

DatabaseManager::DatabaseManager(const StoreContext& context, std::filesystem::path file,
                                 ReadingOnly)
    : context_(context)
    , db_name_(std::move(file)) {
    // The connection would create a missing file; a reader has nothing to read there.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(db_name_, ec))
        throw DatabaseError("unable to open database file: " + utf8Text(db_name_), SQLITE_CANTOPEN);
    auto connection = std::make_unique<SqliteConnection>(db_name_);
    cursor_ = std::make_unique<SqliteCursor>(*connection);
    conn_ = std::move(connection);
    cursor_->execute("PRAGMA query_only = ON");
}

} // namespace corvanta
