/*
 * Runs queued jobs on a fixed set of threads that share one queue under mutex_. enqueue() adds a
 * job and wakes a thread, and run() is the loop each thread stays in until the destructor sets
 * stopping_ and the queue is empty.
 */
#include "backup/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace corvanta {

// A request for 0 threads still starts one, as a pool without threads would leave every future
// waiting.
WorkerPool::WorkerPool(unsigned threads) {
    threads = std::max(threads, 1u);
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
        // fewer threads only make the work slower; none would never do it
        if (threads_.empty())
            throw;
    }
}

WorkerPool::~WorkerPool() {
    {
        // Set under the lock, so that a thread that has just found nothing to do cannot miss the
        // wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Reached with an empty queue only when stopping, so queued jobs are run first.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock, so other threads can take and add jobs meanwhile.
        job();
    }
}

} // namespace corvanta
