#pragma once

#include "common/Clock.h"

namespace corvanta::testing {

// A clock that reads whatever the test set; installed for the object's lifetime.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {2024, 3, 5, 14, 7, 9})
        : now_(t) {
        setClock(this);
    }
    ~FixedClock() override { setClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    LocalDateTime now() const override { return now_; }
    void set(LocalDateTime t) { now_ = t; }

private:
    LocalDateTime now_;
};

} // namespace corvanta::testing
