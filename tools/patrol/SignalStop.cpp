#include "tools/patrol/SignalStop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "net/StopSignal.h"

namespace navoket {
namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

SignalStop::SignalStop() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_descriptor = signalfd(-1, &set, SFD_CLOEXEC);
    if (m_descriptor >= 0) {
        m_watcher = std::jthread([this](std::stop_token ownStop) { watch(ownStop); });
    } else {
        // Without the descriptor the signals keep their usual effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

SignalStop::~SignalStop() {
    m_watcher = std::jthread();  // requests its stop and joins it
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

// Sleeps in poll() until a signal comes or the object goes.
void SignalStop::watch(const std::stop_token& ownStop) {
    const StopSignal ending(ownStop);
    pollfd watched[2] = {{m_descriptor, POLLIN, 0}, {ending.descriptor(), POLLIN, 0}};
    while (!ending.requested()) {
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        signalfd_siginfo info{};
        if ((watched[0].revents & POLLIN) != 0 &&
            ::read(m_descriptor, &info, sizeof info) == sizeof info) {
            m_signal = static_cast<int>(info.ssi_signo);
            m_source.request_stop();
        }
    }
}

}  // namespace navoket
