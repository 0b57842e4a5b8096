#pragma once

#include <chrono>

namespace navoket {

// When a notice that could not be sent is tried again: 30 seconds after the
// first failure, then 1, 2, 4, 8, 16 and 30 minutes, then every 30 minutes.
class NoticeRetrySchedule {
public:
    // Counts one more failed attempt and gives the wait before the next.
    std::chrono::seconds delayAfterFailure();
    int failedAttempts() const { return m_failedAttempts; }
    // The notice went out (or is no longer wanted): the next failure starts
    // the schedule anew.
    void reset() { m_failedAttempts = 0; }

private:
    int m_failedAttempts = 0;
};

}  // namespace navoket
