/*
 * Resolves a host and port to socket addresses with c-ares. Each call uses its own channel and
 * drives it with a poll loop bounded by an absolute steady-clock deadline and an optional stop
 * signal. The answer arrives through the takeAddresses callback into a Lookup on the caller's
 * stack. A process-wide, mutex-guarded server list, set and restored by
 * ScopedNameServersForTesting, can replace the system's name servers.
 */
#include "net/NameResolver.h"

#include <ares.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "net/SocketWait.h"
#include "net/StopSignal.h"

namespace navoket {
namespace {

// Every resolveHost call reads this, while a testing scope may change it at the same time, so all
// access holds the mutex.
struct TestServers {
    std::mutex mutex;
    std::string servers;
};

TestServers& testServers() {
    static TestServers state;
    return state;
}

// The list is returned as a copy, so the lock is released before the lookup runs.
std::string nameServersForTesting() {
    const std::lock_guard lock(testServers().mutex);
    return testServers().servers;
}

// c-ares asks for this once per process before its first channel.
bool libraryReady() {
    // A function-local static is initialised once even with concurrent callers. A failed init
    // stays failed for the whole process.
    static const bool ready = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
    return ready;
}

// One lookup's channel; destroying it ends a lookup still in flight.
class Channel {
public:
    Channel() {
        // If the library failed to start, or the init fails, m_channel stays null, and resolveHost
        // treats null as failed.
        if (libraryReady() && ares_init_options(&m_channel, nullptr, 0) != ARES_SUCCESS) {
            m_channel = nullptr;
        }
    }
    ~Channel() {
        if (m_channel != nullptr) {
            ares_destroy(m_channel);
        }
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    ares_channel get() const { return m_channel; }

private:
    ares_channel m_channel = nullptr;
};

struct Lookup {
    bool done = false;
    ResolvedHost result;
};

// c-ares calls this once per lookup, either with the answer or, when the channel is destroyed
// first, with a failure status. done is therefore set first in every case.
void takeAddresses(void* data, int status, int, ares_addrinfo* found) {
    auto& lookup = *static_cast<Lookup*>(data);
    lookup.done = true;
    if (status != ARES_SUCCESS || found == nullptr) {
        // Not found and no data both mean the name has no usable address. Every other status is a
        // general failure.
        lookup.result.failure = status == ARES_ENOTFOUND || status == ARES_ENODATA
                                    ? ResolveFailure::notFound
                                    : ResolveFailure::failed;
    } else {
        for (const ares_addrinfo_node* node = found->nodes; node != nullptr; node = node->ai_next) {
            SocketAddress address;
            // Any address longer than SocketAddress's storage is skipped. If every address was
            // skipped, the lookup counts as not found.
            if (node->ai_addrlen > sizeof address.address) {
                continue;
            }
            std::memcpy(&address.address, node->ai_addr, node->ai_addrlen);
            address.size = node->ai_addrlen;
            address.family = node->ai_family;
            lookup.result.addresses.push_back(address);
        }
        if (lookup.result.addresses.empty()) {
            lookup.result.failure = ResolveFailure::notFound;
        }
    }
    ares_freeaddrinfo(found);
}

// The sockets c-ares waits on, as poll entries.
std::vector<pollfd> channelSockets(ares_channel channel) {
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    // The returned mask holds a readable and a writable bit for each slot. Slots with neither bit
    // are unused and stay out of the poll list.
    const int mask = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    std::vector<pollfd> entries;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        short events = 0;
        if (ARES_GETSOCK_READABLE(mask, i)) {
            events |= POLLIN;
        }
        if (ARES_GETSOCK_WRITABLE(mask, i)) {
            events |= POLLOUT;
        }
        if (events != 0) {
            entries.push_back(pollfd{sockets[i], events, 0});
        }
    }
    return entries;
}

// Runs the channel until the lookup is done, the deadline passes or a stop
// comes; c-ares's own retry times only shorten each wait.
ResolveFailure runChannel(ares_channel channel, const Lookup& lookup, long long deadlineMs,
                          const StopSignal* stop) {
    while (!lookup.done) {
        std::vector<pollfd> entries = channelSockets(channel);
        timeval bound{};
        timeval* next = ares_timeout(channel, nullptr, &bound);
        // ares_timeout gives the time until c-ares next wants to retry, or null when nothing is
        // pending. The time is made absolute on the steady clock: 1 s and 500000 us become now
        // plus 1500 ms.
        const long long retryAt = next == nullptr
                                      ? deadlineMs
                                      : steadyNowMs() + next->tv_sec * 1000 + next->tv_usec / 1000;
        const WaitEnd end = waitForSockets(entries, std::min(deadlineMs, retryAt), stop);
        if (end == WaitEnd::stopped || end == WaitEnd::failed) {
            return end == WaitEnd::stopped ? ResolveFailure::stopped : ResolveFailure::failed;
        }
        // A timeout that comes before the deadline means only a retry time arrived, so the loop
        // goes on to let c-ares process it.
        if (end == WaitEnd::timedOut && steadyNowMs() >= deadlineMs) {
            return ResolveFailure::timedOut;
        }
        bool handled = false;
        for (const pollfd& entry : entries) {
            if (entry.revents != 0) {
                // Error and hangup are passed as readable so c-ares reads the socket and sees the
                // failure.
                const bool readable = (entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
                const bool writable = (entry.revents & POLLOUT) != 0;
                ares_process_fd(channel, readable ? entry.fd : ARES_SOCKET_BAD,
                                writable ? entry.fd : ARES_SOCKET_BAD);
                handled = true;
            }
        }
        if (!handled) {
            // A retry time passed: c-ares resends or gives up.
            ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
        }
    }
    // Once done, the callback's failure value is the answer, with success and failure told apart
    // there.
    return lookup.result.failure;
}

}  // namespace

ResolvedHost resolveHost(const Text& host, int port, long long deadlineMs, const StopSignal* stop) {
    // Lookup is declared before Channel so it is destroyed after it. The channel's destruction can
    // still call takeAddresses, and that call must find the Lookup alive.
    Lookup lookup;
    const Channel channel;
    if (channel.get() == nullptr) {
        return ResolvedHost{ResolveFailure::failed, {}};
    }
    const std::string servers = nameServersForTesting();
    // An empty list leaves the channel on the system's configured name servers.
    if (!servers.empty() &&
        ares_set_servers_ports_csv(channel.get(), servers.c_str()) != ARES_SUCCESS) {
        return ResolvedHost{ResolveFailure::failed, {}};
    }
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // NUMERICSERV tells c-ares the service is a decimal port, so no service-name lookup happens.
    hints.ai_flags = ARES_AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    ares_getaddrinfo(channel.get(), host.c_str(), service.c_str(), &hints, takeAddresses, &lookup);
    const ResolveFailure failure = runChannel(channel.get(), lookup, deadlineMs, stop);
    if (!lookup.done) {
        // The channel's end calls takeAddresses once more, with nothing.
        return ResolvedHost{failure, {}};
    }
    return std::move(lookup.result);
}

ScopedNameServersForTesting::ScopedNameServersForTesting(std::string servers) {
    const std::lock_guard lock(testServers().mutex);
    // The previous list is kept so nested scopes restore their settings in reverse order.
    m_previous = std::exchange(testServers().servers, std::move(servers));
}

ScopedNameServersForTesting::~ScopedNameServersForTesting() {
    const std::lock_guard lock(testServers().mutex);
    testServers().servers = std::move(m_previous);
}

}  // namespace navoket
