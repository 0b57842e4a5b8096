/*
 * Keeps one SMTP connection for the whole process and runs each public call on it in turn. A
 * MailCall locks the shared MailLine's mutex and starts the connection's call bound and stop watch
 * from the stored waits. Its destructor ends them before the lock is released. openMailConnection
 * stores new waits, ends any earlier connection, checks the server and port, connects, starts
 * implicit TLS when asked and greets, and a failure leaves the connection closed. deliverMail
 * reuses the stored waits and hands the split recipients and the message to transferMail, and
 * sendMail turns its result into a status text.
 */
#include "smtp/MailSender.h"

#include <mutex>
#include <string>

#include <openssl/ssl.h>

#include "platform/StopToken.h"
#include "smtp/MailMessage.h"
#include "smtp/MailRecipients.h"
#include "smtp/SmtpConnection.h"
#include "smtp/SmtpGreeting.h"
#include "smtp/SmtpOutcome.h"
#include "smtp/SmtpTransfer.h"

namespace navoket {
namespace {

// The process's one connection and the bounds it was opened with. Calls
// from several threads take turns on it.
struct MailLine {
    MailLine() {
        // OpenSSL registers its clean-up at exit when first set up. Set up
        // here, before this object exists, its clean-up runs after this
        // object's destructor has ended a TLS session still open.
        OPENSSL_init_ssl(0, nullptr);
    }

    std::mutex mutex;
    SmtpConnection connection;
    // Only an opening call writes these, so later deliveries run under the bounds the connection
    // was opened with.
    MailWaits waits;
};

MailLine& mailLine() {
    // Built on the first call that needs it and kept until the process exits.
    static MailLine line;
    return line;
}

// One call: the line held, its total bound running and the calling thread's
// stop token watched, until the call returns.
class MailCall {
public:
    // New waits replace the line's; without them the call keeps those the
    // connection was opened with.
    explicit MailCall(const MailWaits* newWaits = nullptr) : m_lock(mailLine().mutex) {
        if (newWaits != nullptr) {
            mailLine().waits = *newWaits;
        }
        connection().beginCall(mailLine().waits.callMs, currentStopToken());
    }
    // Runs before m_lock is destroyed, so the call bound is cleared while the line is still held.
    ~MailCall() { connection().endCall(); }
    MailCall(const MailCall&) = delete;
    MailCall& operator=(const MailCall&) = delete;

    SmtpConnection& connection() { return mailLine().connection; }

private:
    std::lock_guard<std::mutex> m_lock;
};

bool isStopRequested() {
    return currentStopToken().stop_requested();
}

MailResult openAndGreet(SmtpConnection& connection, const SmtpLogin& login, int port,
                        int replyWaitMs) {
    if (port < 1 || port > 65535) {
        // The detail is the port as given, such as "70000".
        return MailResult{MailFailure::badPort, std::to_string(port)};
    }
    if (!connection.open(login.server, port, replyWaitMs)) {
        return replyFailure(connection, MailFailure::connectFailed, SmtpReply{});
    }
    // With implicit TLS the handshake comes before the greeting is read.
    if (login.security == MailSecurity::implicitTls && !connection.startTls(login.server)) {
        return replyFailure(connection, MailFailure::tlsFailed, SmtpReply{});
    }
    return greetServer(connection, login);
}

Text statusText(const MailResult& result) {
    switch (result.failure) {
        case MailFailure::none:
            return Text();
        case MailFailure::notConnected:
            return "not connected to a mail server";
        case MailFailure::noRecipient:
            return "no recipient";
        case MailFailure::badAddress:
            return "address with a control character or too long";
        case MailFailure::senderRefused:
            return "MAIL FROM failed: " + result.detail;
        case MailFailure::recipientsRefused:
            return "RCPT TO failed: " + result.detail;
        case MailFailure::dataRefused:
            return "DATA failed: " + result.detail;
        case MailFailure::messageRefused:
            return "message failed: " + result.detail;
        case MailFailure::callBoundReached:
            return "the mail took too long";
        case MailFailure::stopped:
            return "stopped";
        case MailFailure::timedOut:
            return "no reply from the server";
        // Every other failure, including all the failures of opening, gives this text.
        default:
            return "connection lost while sending the message";
    }
}

}  // namespace

MailResult openMailConnection(const Text& server, int port, const Text& user, const Text& password,
                              MailSecurity security, const MailWaits& waits) {
    MailCall call(&waits);
    SmtpConnection& connection = call.connection();
    if (connection.isOpen()) {
        // A stopped caller gets no QUIT round trip; the connection is closed either way, and
        // QUIT's reply is ignored.
        if (!isStopRequested()) {
            connection.command("QUIT");
        }
        connection.close();
    }
    // Checked before any lookup, so an empty name, or one with a control character, fails at once
    // with the earlier connection already closed.
    if (server.empty() || hasControlCharacter(server)) {
        return MailResult{MailFailure::noServer, {}};
    }
    MailResult result =
        openAndGreet(connection, SmtpLogin{server, user, password, security}, port, waits.replyMs);
    if (!result.ok()) {
        // A half-open connection is not kept, so a later deliverMail reports notConnected.
        connection.close();
    }
    return result;
}

bool connectMailServer(const Text& server, int port, const Text& user, const Text& password,
                       int waitMs) {
    return connectMailServer(server, port, user, password, MailSecurity::automatic, waitMs);
}

bool connectMailServer(const Text& server, int port, const Text& user, const Text& password,
                       MailSecurity security, int waitMs) {
    // waitMs bounds each silence, and the whole call is bounded at 60000 ms.
    return openMailConnection(server, port, user, password, security, MailWaits{waitMs, 60000})
        .ok();
}

MailResult deliverMail(const Text& subject, const Text& body, const Text& recipients,
                       const Text& sender, const Text& htmlBody) {
    MailCall call;
    SmtpConnection& connection = call.connection();
    if (!connection.isOpen()) {
        return MailResult{MailFailure::notConnected, {}};
    }
    // sendMail passes no HTML body, which gives a one-part plain-text message.
    return transferMail(connection,
                        MailMessage{sender, splitRecipients(recipients), subject, body, htmlBody});
}

Text sendMail(const Text& subject, const Text& body, const Text& recipient, const Text& sender) {
    return statusText(deliverMail(subject, body, recipient, sender));
}

}  // namespace navoket
