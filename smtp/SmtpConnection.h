#pragma once

#include <memory>
#include <stop_token>

#include "platform/Bytes.h"
#include "smtp/SmtpReplyReader.h"

namespace navoket {

class StopSignal;
class TlsClient;
struct SocketAddress;

// RFC 5321 section 4.5.2: every line that starts with "." gets one more, so
// that no line of a message reads as the end of the data.
Bytes dotStuffed(const Bytes& message);

// What went wrong below the SMTP dialogue, after the fact.
enum class SmtpTransportError {
    none,
    lookupFailed,         // the server's name gave no address
    connectFailed,        // no address took the connection
    timedOut,             // silence past the wait limit
    callBoundReached,     // the whole call ran out of time
    stopped,              // the caller's stop token
    closed,               // the server closed the connection
    garbled,              // lines that are no reply, or too long
    tlsFailed,            // the TLS handshake or a TLS record failed
    certificateRejected,  // the server's certificate did not verify
};

// A TCP connection to an SMTP server that owns its socket and, once
// upgraded, its TLS session. Every wait is bounded: finding the host and
// connecting together, each stalled write and each silence inside a reply
// or a handshake last at most waitMs, a whole reply or handshake at most a
// fixed multiple of it, and everything inside a call (beginCall to endCall)
// at most that call's bound. Every wait also ends at once when the call's
// stop token is stopped.
class SmtpConnection {
public:
    SmtpConnection();
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    // One call of the sender: its total bound and the stop token its waits
    // watch, until endCall.
    void beginCall(int callBoundMs, std::stop_token stop);
    void endCall();

    // Closes any earlier socket first; false when no address of the host
    // accepted the connection in time.
    bool open(const Text& host, int port, int waitMs);
    // TLS over the open connection (at once for implicit TLS, after a 220
    // to STARTTLS otherwise), the certificate checked for host. False, and
    // the connection closed, when the handshake or the check failed.
    bool startTls(const Text& host);
    void close();
    bool isOpen() const { return m_socket >= 0; }
    bool isEncrypted() const { return m_tls != nullptr; }

    // The whole buffer or false (the connection is then closed).
    bool sendBytes(const Bytes& bytes);
    // Reads one reply, single- or multi-line; a code-0 reply closes the
    // connection, since the stream can no longer be trusted to be in step.
    SmtpReply readReply();
    // The message after DATA, dot-stuffed, and the "." line that ends it.
    bool sendData(const Bytes& message);
    // A command line (CR LF added) and its reply.
    SmtpReply command(const Text& line);

    // Why the last failed step failed, and the words of the layer below.
    SmtpTransportError lastError() const { return m_error; }
    const Text& lastErrorDetail() const { return m_errorDetail; }

private:
    bool receiveSome(long long deadlineMs);
    bool connectTo(const SocketAddress& address, long long deadlineMs);
    bool sendSome(const char* data, std::size_t size, std::size_t& sent, short& waitEvents);
    bool handshake(long long deadlineMs);
    // Waits for the socket; false (the error set) when the wait failed.
    bool waitFor(short events, long long deadlineMs);
    bool fail(SmtpTransportError error, Text detail = Text());

    int m_socket = -1;
    int m_waitMs = 1;
    long long m_callDeadline = 0;  // 0: no call running, no call bound
    std::unique_ptr<StopSignal> m_stop;
    std::unique_ptr<TlsClient> m_tls;
    SmtpReplyReader m_replies;  // what the server sent that no reply took yet
    SmtpTransportError m_error = SmtpTransportError::none;
    Text m_errorDetail;
};

}  // namespace navoket
