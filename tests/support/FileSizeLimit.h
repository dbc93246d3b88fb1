#pragma once

// While it lives, no file of this process may grow past the given size: a write beyond it
// fails with EFBIG instead of ending the process, which makes a write fail midway, also for
// root.
//
//     FileSizeLimit limit(64 * 1024);
//     EXPECT_THROW(writeBigFile(), std::exception);

#include <csignal>
#include <sys/resource.h>

namespace corvanta::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace corvanta::testing
