#pragma once

// Search as you type without the window waiting: the store is read on a thread of the
// page's own, through a reading connection to the page's database file, while keys keep
// coming. Only the search asked last counts: asking again stops the one still running (its
// statement is interrupted) and an older answer that arrives late is dropped. The
// connection only reads, so the page's own writes and a search take turns at the file.
//
//     search_ = new BackgroundSearch(this, db_);
//     search_->ask([text](DatabaseManager& reader) -> BackgroundSearch::Show {
//         auto count = reader.countCustomers({text});            // on the search's thread
//         return [this, count] { showCount(count); };            // on the interface thread
//     });
//
// A job reads only through `reader` and what it was given by value: it runs while the page
// goes on, and may outlive a page being closed until the thread stops. A failure in the job
// or in showing its answer goes to standard error as "Search failed: ..." like any failed
// action of a page; a stopped search's failure is not one.

#include "database/DatabaseManager.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace corvanta {

class BackgroundSearch : public QObject {
    Q_OBJECT
public:
    // Shows an answer; runs on the interface thread.
    using Show = std::function<void()>;
    // Reads the answer on the search's thread and gives what shows it.
    using Job = std::function<Show(DatabaseManager& reader)>;

    // On the file and context of `store`; the connection opens with the first search.
    BackgroundSearch(QObject* parent, const DatabaseManager& store);
    // Stops the search running, if any, and waits for the thread to end.
    ~BackgroundSearch() override;

    void ask(Job job);
    // Drops the search asked last, running or answered but not yet shown: the page shows
    // something newer that it read itself.
    void cancel();
    // Whether the search asked last is neither shown nor failed nor cancelled yet.
    bool pending() const { return awaited_ != 0; }
    // Handles events until pending() is false or the time is up; false when it is up. For
    // tests and benchmarks, which wait for the answer instead of guessing with a pause.
    bool waitForAnswer(int timeoutMs = 10000);

    // Reads through the search's connection here, on the interface thread, when no search
    // runs there: a list scrolling past the first rows of an answer reads on where the
    // documents that search found are still at hand, instead of finding them again. Nothing
    // while a search runs or before the first.
    template <class Read>
    auto readNow(const Read& read)
        -> std::optional<decltype(read(std::declval<DatabaseManager&>()))> {
        const std::unique_lock lock(readerMutex_, std::try_to_lock);
        if (!lock.owns_lock() || !reader_)
            return std::nullopt;
        return read(*reader_);
    }

signals:
    // The search asked last was shown, or its failure reported.
    void answered();
    // The search asked last failed, reading or showing its answer; reported already, before
    // answered().
    void failed();

protected:
    bool event(QEvent* event) override;

private:
    struct Answer {
        std::uint64_t generation = 0;
        Show show;
        std::exception_ptr failure;
    };

    void work();
    // Shows the answer waiting, if it is still the one asked for last.
    void deliver();

    const StoreContext& context_;
    const std::filesystem::path file_;

    std::mutex mutex_;
    std::condition_variable wake_;
    Job next_;                     // guarded by mutex_
    bool ending_ = false;          // guarded by mutex_
    std::optional<Answer> answer_; // guarded by mutex_: sent, not yet delivered
    // Every ask and cancel counts on; a search runs while its number is the newest.
    std::atomic<std::uint64_t> newest_{0};
    std::atomic<std::uint64_t> running_{0};
    // The reading connection, opened with the first search; held by the search's thread
    // while a search runs, else free for readNow. Only a search is ever stopped.
    std::mutex readerMutex_;
    std::unique_ptr<DatabaseManager> reader_;
    std::atomic<bool> searching_ = false;
    // The interface thread's own: the number it waits to show, or 0.
    std::uint64_t awaited_ = 0;
    std::thread thread_;
};

} // namespace corvanta
