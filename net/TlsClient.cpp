#include "net/TlsClient.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <signal.h>

#include <ctime>

#include "net/TestTrust.h"

namespace navoket {
namespace {

struct ContextDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslDeleter {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the
// server has gone. The signal is blocked for this thread while OpenSSL
// runs, and one that came meanwhile is taken before it is let through again:
// a thread-directed signal never reaches another thread.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeBlock() {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec none{0, 0};
            sigtimedwait(&m_pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
};

// The trust the session checks against: the test file when one is set, in
// place of the system's store, as the HTTPS reads do.
bool loadTrust(SSL_CTX* context) {
    const std::filesystem::path testFile = extraCaFileForTesting();
    if (!testFile.empty()) {
        return SSL_CTX_load_verify_locations(context, testFile.c_str(), nullptr) == 1;
    }
    return SSL_CTX_set_default_verify_paths(context) == 1;
}

bool isNumericAddress(const Text& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// RFC 6125: a name is matched against the certificate's DNS names, without
// partial wildcards; an address against its IP addresses. RFC 6066 §3 sends
// no address as SNI.
bool expectHost(SSL* ssl, const Text& host) {
    X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
    if (isNumericAddress(host)) {
        return X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1;
    }
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // SSL_set_tlsext_host_name spelt out: the macro casts in C's way.
    return X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size()) == 1 &&
           SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char*>(host.c_str())) == 1;
}

Text lastOpenSslError() {
    char text[256] = {};
    const unsigned long code = ERR_peek_last_error();
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    return text;
}

}  // namespace

struct TlsClient::Session {
    std::unique_ptr<SSL_CTX, ContextDeleter> context;
    std::unique_ptr<SSL, SslDeleter> ssl;
};

TlsClient::TlsClient() = default;

TlsClient::~TlsClient() {
    const SigpipeBlock block;
    m_session.reset();
}

bool TlsClient::start(int socket, const Text& host) {
    auto session = std::make_unique<Session>();
    session->context.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* context = session->context.get();
    if (context == nullptr || SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
        !loadTrust(context)) {
        m_failureDetail = lastOpenSslError();
        return false;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    // Writes may go out in pieces; the caller retries with what is left.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    session->ssl.reset(SSL_new(context));
    SSL* ssl = session->ssl.get();
    if (ssl == nullptr || SSL_set_fd(ssl, socket) != 1 || !expectHost(ssl, host)) {
        m_failureDetail = lastOpenSslError();
        return false;
    }
    SSL_set_connect_state(ssl);
    m_session = std::move(session);
    return true;
}

TlsClient::Step TlsClient::stepOf(int result) {
    const int error = SSL_get_error(m_session->ssl.get(), result);
    switch (error) {
        case SSL_ERROR_WANT_READ:
            return Step::wantRead;
        case SSL_ERROR_WANT_WRITE:
            return Step::wantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Step::closed;
        case SSL_ERROR_SYSCALL:
            m_failureDetail = lastOpenSslError();
            return m_failureDetail.empty() ? Step::closed : Step::failed;
        default:
            // A server that closes the connection without close_notify has
            // gone all the same; OpenSSL 3 names that an unexpected EOF.
            if (ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
                ERR_clear_error();
                return Step::closed;
            }
            m_failureDetail = lastOpenSslError();
            return Step::failed;
    }
}

TlsClient::Step TlsClient::handshake() {
    if (!m_session) {
        return Step::failed;
    }
    const SigpipeBlock block;
    ERR_clear_error();
    const int result = SSL_do_handshake(m_session->ssl.get());
    return result == 1 ? Step::done : stepOf(result);
}

TlsClient::Step TlsClient::read(char* buffer, std::size_t size, std::size_t& count) {
    count = 0;
    if (!m_session) {
        return Step::failed;
    }
    const SigpipeBlock block;
    ERR_clear_error();
    const int result = SSL_read_ex(m_session->ssl.get(), buffer, size, &count);
    return result == 1 ? Step::done : stepOf(result);
}

TlsClient::Step TlsClient::write(const char* data, std::size_t size, std::size_t& count) {
    count = 0;
    if (!m_session) {
        return Step::failed;
    }
    const SigpipeBlock block;
    ERR_clear_error();
    const int result = SSL_write_ex(m_session->ssl.get(), data, size, &count);
    return result == 1 ? Step::done : stepOf(result);
}

void TlsClient::shutdown() {
    if (m_session) {
        const SigpipeBlock block;
        SSL_shutdown(m_session->ssl.get());
        ERR_clear_error();
    }
}

Text TlsClient::certificateProblem() const {
    if (!m_session) {
        return Text();
    }
    const long result = SSL_get_verify_result(m_session->ssl.get());
    return result == X509_V_OK ? Text() : Text(X509_verify_cert_error_string(result));
}

}  // namespace navoket
