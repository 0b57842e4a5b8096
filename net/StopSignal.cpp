#include "net/StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace navoket {

void StopSignal::Notify::operator()() const {
    eventfd_write(descriptor, 1);
}

StopSignal::StopSignal(std::stop_token token) : m_token(std::move(token)) {
    if (!m_token.stop_possible()) {
        return;
    }
    m_descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_descriptor >= 0) {
        // Runs at once when the stop was requested already.
        m_callback.emplace(m_token, Notify{m_descriptor});
    }
}

StopSignal::~StopSignal() {
    // The callback goes first: once it is gone, no thread writes any more.
    m_callback.reset();
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

}  // namespace navoket
