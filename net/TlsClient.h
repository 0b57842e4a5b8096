#pragma once

#include <memory>

#include "platform/Bytes.h"

namespace navoket {

// The client side of one TLS session over a connected non-blocking socket,
// through OpenSSL: the system's trust store (or the test trust file), the
// host name verified, TLS 1.2 or newer. It never waits: each step says what
// it needs from the socket, and the caller waits for that with its bounds.
class TlsClient {
public:
    enum class Step { done, wantRead, wantWrite, closed, failed };

    TlsClient();
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // Prepares the session on the socket (which stays the caller's) for the
    // host: a name is sent as SNI and checked against the certificate's
    // names, a numeric address against its IP addresses. False when OpenSSL
    // could not set it up.
    bool start(int socket, const Text& host);

    Step handshake();
    // Some bytes into buffer (count set), or what the socket must give first.
    Step read(char* buffer, std::size_t size, std::size_t& count);
    // Some of the bytes (count set), or what the socket must allow first.
    Step write(const char* data, std::size_t size, std::size_t& count);
    // Sends close_notify without waiting for the server's.
    void shutdown();

    // Why the server's certificate was refused, in OpenSSL's words; empty
    // when it was not (or not yet) refused.
    Text certificateProblem() const;
    // OpenSSL's words for the last failed step.
    const Text& failureDetail() const { return m_failureDetail; }

private:
    Step stepOf(int result);

    struct Session;
    std::unique_ptr<Session> m_session;
    Text m_failureDetail;
};

}  // namespace navoket
