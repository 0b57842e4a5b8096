#pragma once

#include <poll.h>

#include <vector>

namespace navoket {

class StopSignal;

// Milliseconds of the steady clock: the time base of every deadline below.
long long steadyNowMs();

// How a wait on sockets ended.
enum class WaitEnd { ready, timedOut, stopped, failed };

// Waits until one of the entries has an event (their revents then say
// which), the deadline passes, or a stop is requested on the signal (which
// may be null). A stop requested before the call ends it at once.
WaitEnd waitForSockets(std::vector<pollfd>& entries, long long deadlineMs, const StopSignal* stop);

// The same for one socket and the events asked for.
WaitEnd waitForSocket(int socket, short events, long long deadlineMs, const StopSignal* stop);

}  // namespace navoket
