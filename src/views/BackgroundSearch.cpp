#include "views/BackgroundSearch.h"

#include "database/DatabaseManager.h"
#include "kit/FailedAction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

#include <exception>
#include <utility>

namespace corvanta {

namespace {

QEvent::Type answerEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

BackgroundSearch::BackgroundSearch(QObject* parent, const DatabaseManager& store)
    : QObject(parent)
    , context_(store.context())
    , file_(store.db_name())
    , thread_([this] { work(); }) {}

BackgroundSearch::~BackgroundSearch() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        ++newest_; // stops the statement running now
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundSearch::ask(Job job) {
    {
        const std::lock_guard lock(mutex_);
        next_ = std::move(job);
        awaited_ = ++newest_;
    }
    wake_.notify_one();
}

void BackgroundSearch::cancel() {
    const std::lock_guard lock(mutex_);
    next_ = nullptr;
    ++newest_;
    awaited_ = 0;
}

bool BackgroundSearch::waitForAnswer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The answer arrives as an event; the timer's wakes the loop should none come.
    QTimer::singleShot(timeoutMs, this, [] {});
    while (pending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !pending();
}

void BackgroundSearch::work() {
    for (;;) {
        Job job;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || next_; });
            if (ending_)
                return;
            job = std::move(next_);
            next_ = nullptr;
            generation = newest_;
            running_ = generation;
        }
        Show show;
        std::exception_ptr failure;
        std::unique_lock hold(readerMutex_);
        searching_ = true;
        try {
            if (!reader_)
                reader_ = DatabaseManager::openForReading(
                    context_, file_, [this] { return searching_ && running_ != newest_; });
            show = job(*reader_);
        } catch (...) {
            failure = std::current_exception();
        }
        searching_ = false;
        hold.unlock();
        {
            const std::lock_guard lock(mutex_);
            if (generation != newest_)
                continue; // a newer search was asked meanwhile: this one's end does not matter
            answer_ = Answer{generation, std::move(show), std::move(failure)};
        }
        // Posted to this object: dropped with it when the page closes first. The answer
        // itself waits in answer_, so that it is only ever let go of on the interface thread
        // once sent.
        QCoreApplication::postEvent(this, new QEvent(answerEvent()));
    }
}

bool BackgroundSearch::event(QEvent* event) {
    if (event->type() != answerEvent())
        return QObject::event(event);
    deliver();
    return true;
}

void BackgroundSearch::deliver() {
    Answer answer;
    {
        const std::lock_guard lock(mutex_);
        if (!answer_)
            return; // taken by an earlier call
        answer = std::move(*answer_);
        answer_.reset();
    }
    if (answer.generation != awaited_)
        return; // asked again or cancelled since it was sent
    awaited_ = 0;
    const bool shown = runReportingFailure("Search failed", [&] {
        if (answer.failure)
            std::rethrow_exception(answer.failure);
        if (answer.show)
            answer.show();
    });
    if (!shown)
        emit failed();
    emit answered();
}

} // namespace corvanta
