/*
 * Bounded waits on sockets, measured in steady-clock milliseconds. waitForSocket wraps one socket
 * into the vector form. waitForSockets adds the stop signal's descriptor as a last poll entry, so
 * a stop wakes poll at once rather than at the deadline.
 */
#include "net/SocketWait.h"

#include <cerrno>
#include <chrono>

#include "net/StopSignal.h"

namespace navoket {

long long steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

WaitEnd waitForSockets(std::vector<pollfd>& entries, long long deadlineMs, const StopSignal* stop) {
    // The stop signal rides as one more entry, after the caller's.
    entries.push_back(pollfd{stop != nullptr ? stop->descriptor() : -1, POLLIN, 0});
    WaitEnd end = WaitEnd::failed;
    for (;;) {
        if (stop != nullptr && stop->requested()) {
            end = WaitEnd::stopped;
            break;
        }
        // The time left is worked out again each round, so an EINTR retry or an early wake never
        // stretches the deadline.
        const long long left = deadlineMs - steadyNowMs();
        if (left <= 0) {
            end = WaitEnd::timedOut;
            break;
        }
        const int ready = poll(entries.data(), entries.size(), static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            break;
        }
        // An event on the stop entry does not count as ready. The loop goes round and requested()
        // ends it as stopped, even when a caller's socket was ready as well. A zero result loops
        // round to the timedOut check.
        if (ready > 0 && entries.back().revents == 0) {
            end = WaitEnd::ready;
            break;
        }
    }
    // The added entry comes off on every way out, so the caller's vector ends as it came in, apart
    // from revents.
    entries.pop_back();
    return end;
}

WaitEnd waitForSocket(int socket, short events, long long deadlineMs, const StopSignal* stop) {
    std::vector<pollfd> entries{pollfd{socket, events, 0}};
    return waitForSockets(entries, deadlineMs, stop);
}

}  // namespace navoket
