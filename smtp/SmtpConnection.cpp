/*
 * Carries the SMTP dialogue over one non-blocking socket, plain or through a TlsClient, and
 * gathers incoming bytes in a reply reader. open resolves the host and tries its addresses in
 * turn. startTls wraps the open socket, command sends one line and reads one reply, and sendData
 * sends a message with its end marker. Every wait goes through waitFor, which stops at the earlier
 * of its own deadline and the call deadline set by beginCall, and also watches the stop signal;
 * both stay unset from endCall to the next beginCall. fail records each failure in m_error and
 * m_errorDetail, and a failed send or read closes the connection.
 */
#include "smtp/SmtpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "net/NameResolver.h"
#include "net/SocketWait.h"
#include "net/StopSignal.h"
#include "net/TlsClient.h"

namespace navoket {
namespace {

// A server that trickles a reply or a handshake may keep each silence short;
// the whole of it still ends within this many wait limits.
constexpr long long replyWaitFactor = 15;

// strerror's words, without its shared buffer.
Text systemError(int error) {
    return std::system_category().message(error);
}

// Timeouts and stops keep their meaning; every other lookup failure becomes lookupFailed.
SmtpTransportError errorOfLookup(ResolveFailure failure) {
    switch (failure) {
        case ResolveFailure::timedOut:
            return SmtpTransportError::timedOut;
        case ResolveFailure::stopped:
            return SmtpTransportError::stopped;
        default:
            return SmtpTransportError::lookupFailed;
    }
}

}  // namespace

// Doubles a dot that opens a line, both at the start and after each LF, so no line of the message
// can be read as the end marker: ".x\r\n" becomes "..x\r\n".
Bytes dotStuffed(const Bytes& message) {
    Bytes stuffed;
    stuffed.reserve(message.size() + 16);
    bool lineStart = true;
    for (const char c : message) {
        if (lineStart && c == '.') {
            stuffed += '.';
        }
        stuffed += c;
        lineStart = c == '\n';
    }
    return stuffed;
}

SmtpConnection::SmtpConnection() = default;

SmtpConnection::~SmtpConnection() {
    close();
}

void SmtpConnection::beginCall(int callBoundMs, std::stop_token stop) {
    // A bound of zero or less becomes 1 ms, so the call deadline always lies at least 1 ms ahead.
    m_callDeadline = steadyNowMs() + std::max(callBoundMs, 1);
    // waitFor and resolveHost get this signal's pointer, which is null outside a call.
    m_stop = std::make_unique<StopSignal>(std::move(stop));
}

void SmtpConnection::endCall() {
    // 0 marks "no call bound" for waitFor and open.
    m_callDeadline = 0;
    m_stop.reset();
}

bool SmtpConnection::fail(SmtpTransportError error, Text detail) {
    m_error = error;
    m_errorDetail = std::move(detail);
    return false;
}

bool SmtpConnection::waitFor(short events, long long deadlineMs) {
    // The call deadline wins when it comes first. With a call deadline of 5000 and deadlineMs of
    // 7000, the wait ends at 5000 as callBoundReached; with a call deadline of 9000, it ends at
    // 7000 as timedOut.
    const bool callBinds = m_callDeadline != 0 && m_callDeadline <= deadlineMs;
    const long long deadline = callBinds ? m_callDeadline : deadlineMs;
    switch (waitForSocket(m_socket, events, deadline, m_stop.get())) {
        case WaitEnd::ready:
            return true;
        case WaitEnd::timedOut:
            return fail(callBinds ? SmtpTransportError::callBoundReached
                                  : SmtpTransportError::timedOut);
        case WaitEnd::stopped:
            return fail(SmtpTransportError::stopped);
        case WaitEnd::failed:
            break;
    }
    // A failed wait counts as a closed connection, with errno's words as the detail.
    return fail(SmtpTransportError::closed, systemError(errno));
}

bool SmtpConnection::open(const Text& host, int port, int waitMs) {
    close();
    m_error = SmtpTransportError::none;
    m_errorDetail.clear();
    // A wait of zero or less becomes 1 ms.
    m_waitMs = waitMs > 0 ? waitMs : 1;
    if (port < 1 || port > 65535) {
        return fail(SmtpTransportError::connectFailed, "no such port");
    }
    // Finding the host and connecting to it share one wait limit.
    const long long deadline = steadyNowMs() + m_waitMs;
    const ResolvedHost resolved =
        resolveHost(host, port, m_callDeadline != 0 ? std::min(deadline, m_callDeadline) : deadline,
                    m_stop.get());
    // A lookup cut short by the call deadline reports the call bound, not a lookup timeout.
    if (resolved.failure == ResolveFailure::timedOut && m_callDeadline != 0 &&
        steadyNowMs() >= m_callDeadline) {
        return fail(SmtpTransportError::callBoundReached);
    }
    if (resolved.failure != ResolveFailure::none) {
        return fail(errorOfLookup(resolved.failure));
    }
    // Addresses are tried in order under the one shared deadline. A stop or the call bound ends
    // the search, and any other failure moves on to the next address.
    for (const SocketAddress& address : resolved.addresses) {
        if (connectTo(address, deadline)) {
            // Clears the error left by an address tried before.
            m_error = SmtpTransportError::none;
            m_errorDetail.clear();
            return true;
        }
        if (m_error == SmtpTransportError::stopped ||
            m_error == SmtpTransportError::callBoundReached) {
            break;
        }
    }
    return false;
}

bool SmtpConnection::connectTo(const SocketAddress& address, long long deadlineMs) {
    // Non-blocking, so connect returns at once and the wait for it can be bounded.
    m_socket = socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        return fail(SmtpTransportError::connectFailed, systemError(errno));
    }
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address.address), address.size) == 0) {
        return true;
    }
    int error = errno;
    if (error == EINPROGRESS) {
        // The socket becoming writable marks the end of the attempt, and waitFor has already
        // recorded why the wait failed.
        if (!waitFor(POLLOUT, deadlineMs)) {
            close();
            return false;
        }
        socklen_t size = sizeof error;
        // SO_ERROR holds the attempt's result and replaces errno in error for the detail below.
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            return true;
        }
    }
    close();
    return fail(SmtpTransportError::connectFailed, systemError(error));
}

bool SmtpConnection::startTls(const Text& host) {
    // RFC 3207 section 4.2: nothing the server sent before the handshake may
    // count as part of the secured dialogue.
    if (!isOpen() || m_replies.hasUnread()) {
        close();
        return fail(SmtpTransportError::garbled, "data before the TLS handshake");
    }
    m_tls = std::make_unique<TlsClient>();
    if (!m_tls->start(m_socket, host)) {
        // Copied before close, because close destroys the TlsClient.
        const Text detail = m_tls->failureDetail();
        close();
        return fail(SmtpTransportError::tlsFailed, detail);
    }
    // The whole handshake may take 15 wait limits, so a 2000 ms limit gives 30000 ms.
    if (!handshake(steadyNowMs() + replyWaitFactor * m_waitMs)) {
        close();
        return false;
    }
    return true;
}

// Each silence may last the wait limit, the whole handshake the multiple.
bool SmtpConnection::handshake(long long deadlineMs) {
    for (;;) {
        const TlsClient::Step step = m_tls->handshake();
        // Each step's wait ends after one wait limit or at the handshake deadline, whichever comes
        // first.
        const long long silenceEnd = std::min(steadyNowMs() + m_waitMs, deadlineMs);
        switch (step) {
            case TlsClient::Step::done:
                return true;
            case TlsClient::Step::wantRead:
                if (!waitFor(POLLIN, silenceEnd)) {
                    return false;
                }
                break;
            case TlsClient::Step::wantWrite:
                if (!waitFor(POLLOUT, silenceEnd)) {
                    return false;
                }
                break;
            case TlsClient::Step::closed:
            case TlsClient::Step::failed: {
                // A certificate problem is reported as certificateRejected; without one, the
                // failure is tlsFailed.
                const Text problem = m_tls->certificateProblem();
                return problem.empty() ? fail(SmtpTransportError::tlsFailed, m_tls->failureDetail())
                                       : fail(SmtpTransportError::certificateRejected, problem);
            }
        }
    }
}

void SmtpConnection::close() {
    if (m_tls != nullptr) {
        // The TLS shutdown runs before the socket under it is closed.
        m_tls->shutdown();
        m_tls.reset();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    // Drops buffered reply bytes so that a new connection starts with none.
    m_replies.clear();
}

// Some of the bytes, as far as the socket takes them now; when none, what to
// wait for. False when the connection broke.
bool SmtpConnection::sendSome(const char* data, std::size_t size, std::size_t& sent,
                              short& waitEvents) {
    sent = 0;
    waitEvents = POLLOUT;
    if (m_tls == nullptr) {
        const ssize_t count = send(m_socket, data, size, MSG_NOSIGNAL);
        if (count >= 0) {
            sent = static_cast<std::size_t>(count);
            return true;
        }
        // An interrupted or full socket is not a failure: sent stays 0, and sendBytes waits until
        // it can write.
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ||
               fail(SmtpTransportError::closed, systemError(errno));
    }
    switch (m_tls->write(data, size, sent)) {
        case TlsClient::Step::done:
        case TlsClient::Step::wantWrite:
            return true;
        case TlsClient::Step::wantRead:
            // TLS may need to read before it can write, so the caller waits for input instead.
            waitEvents = POLLIN;
            return true;
        case TlsClient::Step::closed:
            return fail(SmtpTransportError::closed);
        case TlsClient::Step::failed:
            break;
    }
    return fail(SmtpTransportError::tlsFailed, m_tls->failureDetail());
}

bool SmtpConnection::sendBytes(const Bytes& bytes) {
    std::size_t done = 0;
    // Ends when every byte is out or a failure has closed the connection; the result is whether
    // the connection is still open.
    while (isOpen() && done < bytes.size()) {
        std::size_t sent = 0;
        short waitEvents = POLLOUT;
        if (!sendSome(bytes.data() + done, bytes.size() - done, sent, waitEvents)) {
            close();
        } else if (sent > 0) {
            done += sent;
        } else if (!waitFor(waitEvents, steadyNowMs() + m_waitMs)) {
            close();
        }
    }
    return isOpen();
}

// Appends what arrives before the deadline; false when nothing can.
bool SmtpConnection::receiveSome(long long deadlineMs) {
    char buffer[4096];
    for (;;) {
        if (m_tls == nullptr) {
            if (!waitFor(POLLIN, deadlineMs)) {
                return false;
            }
            const ssize_t count = recv(m_socket, buffer, sizeof buffer, 0);
            if (count > 0) {
                m_replies.receive(std::string_view(buffer, static_cast<std::size_t>(count)));
                return true;
            }
            // A count of 0 means the server closed; any error other than EINTR or EAGAIN also
            // breaks the connection.
            if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                return fail(SmtpTransportError::closed);
            }
            continue;
        }
        // TLS may hold decrypted bytes already: read first, wait after.
        std::size_t count = 0;
        switch (m_tls->read(buffer, sizeof buffer, count)) {
            case TlsClient::Step::done:
                m_replies.receive(std::string_view(buffer, count));
                return true;
            case TlsClient::Step::wantRead:
                if (!waitFor(POLLIN, deadlineMs)) {
                    return false;
                }
                break;
            case TlsClient::Step::wantWrite:
                if (!waitFor(POLLOUT, deadlineMs)) {
                    return false;
                }
                break;
            case TlsClient::Step::closed:
                return fail(SmtpTransportError::closed);
            case TlsClient::Step::failed:
                return fail(SmtpTransportError::tlsFailed, m_tls->failureDetail());
        }
    }
}

SmtpReply SmtpConnection::readReply() {
    SmtpReply reply;
    if (!isOpen()) {
        return reply;
    }
    // A reply that trickles in may take 15 wait limits in all, such as 30000 ms at a 2000 ms
    // limit.
    const long long deadline = steadyNowMs() + replyWaitFactor * m_waitMs;
    for (;;) {
        switch (m_replies.next(reply)) {
            case SmtpReplyReader::Status::complete:
                return reply;
            case SmtpReplyReader::Status::garbled:
                // The partial reply goes back with the connection closed and garbled recorded.
                fail(SmtpTransportError::garbled, "not an SMTP reply");
                close();
                return reply;
            case SmtpReplyReader::Status::incomplete:
                break;
        }
        // Each silence may last the wait limit, but never past the deadline.
        if (!receiveSome(std::min(steadyNowMs() + m_waitMs, deadline))) {
            // A silence or a broken connection closes it, and receiveSome has already recorded
            // why.
            close();
            return SmtpReply{};
        }
    }
}

bool SmtpConnection::sendData(const Bytes& message) {
    Bytes data = dotStuffed(message);
    // A message that does not end in a line break gets CR LF, so the end marker stands on its own
    // line.
    if (!data.empty() && data.back() != '\n') {
        data += "\r\n";
    }
    return sendBytes(data + ".\r\n");
}

SmtpReply SmtpConnection::command(const Text& line) {
    // A failed send gives an empty reply, with the connection already closed.
    if (!sendBytes(line + "\r\n")) {
        return SmtpReply{};
    }
    return readReply();
}

}  // namespace navoket
