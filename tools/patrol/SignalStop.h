#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

namespace navoket {

// Turns SIGTERM and SIGINT into a stop request: the work of the program
// watches the token (its web and mail waits end at once) and its sleep
// between checks wakes on it. Make it before any other thread starts, so that
// every thread inherits the blocked signals and only this one receives them.
class SignalStop {
public:
    SignalStop();
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    std::stop_token token() const { return m_source.get_token(); }
    // The signal that asked for the stop, 0 while none has.
    int signal() const { return m_signal; }

private:
    void watch(const std::stop_token& ownStop);

    std::stop_source m_source;
    int m_descriptor = -1;
    std::atomic<int> m_signal{0};
    std::jthread m_watcher;
};

}  // namespace navoket
