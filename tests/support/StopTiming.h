#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/StopToken.h"

namespace navoket::test {

// Runs call on a thread of its own that watches a stop token of its own.
// Once waiting() holds (looked at every few milliseconds, for at most
// `bound`), requests the stop from this thread and gives how long the call
// then took to end; nothing when waiting() never held.
inline std::optional<std::chrono::milliseconds> timeToStop(
    const std::function<void()>& call, const std::function<bool()>& waiting,
    std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> ended{false};
    std::jthread worker([&](std::stop_token token) {
        const ScopedStopToken scoped(std::move(token));
        call();
        ended = true;
    });
    const Clock::time_point giveUp = Clock::now() + bound;
    bool ready = false;
    while (!ended && !(ready = waiting()) && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point stopped = Clock::now();
    worker.request_stop();
    worker.join();
    if (!ready) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped);
}

}  // namespace navoket::test
