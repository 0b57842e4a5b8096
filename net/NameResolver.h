#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/Bytes.h"

namespace navoket {

class StopSignal;

// One address to connect to, as connect() takes it.
struct SocketAddress {
    sockaddr_storage address{};
    socklen_t size = 0;
    int family = AF_UNSPEC;
};

enum class ResolveFailure { none, notFound, timedOut, stopped, failed };

struct ResolvedHost {
    ResolveFailure failure = ResolveFailure::none;
    std::vector<SocketAddress> addresses;  // in the order to try them
};

// Finds the addresses of a host (a name or a numeric address) for a TCP
// port, through c-ares: the hosts file and the configured name servers, on
// the calling thread, without a thread of its own. The lookup ends by the
// deadline (steadyNowMs time) or as soon as a stop is requested.
ResolvedHost resolveHost(const Text& host, int port, long long deadlineMs, const StopSignal* stop);

// Test seam: while it lives, lookups ask these name servers ("host:port",
// comma-separated, as c-ares writes them) instead of the configured ones.
class ScopedNameServersForTesting {
public:
    explicit ScopedNameServersForTesting(std::string servers);
    ~ScopedNameServersForTesting();
    ScopedNameServersForTesting(const ScopedNameServersForTesting&) = delete;
    ScopedNameServersForTesting& operator=(const ScopedNameServersForTesting&) = delete;

private:
    std::string m_previous;
};

}  // namespace navoket
