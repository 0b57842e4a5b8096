#pragma once

#include "platform/Bytes.h"
#include "smtp/MailResult.h"

namespace navoket {

// The mail sender: one SMTP connection for the whole process, kept open from
// one connectMailServer to the next, plain or protected by TLS. Texts are
// code-page-936 bytes. Calls from several threads take turns.

// The bounds of the sender's waits: each silence of the server (a reply, a
// handshake, a stalled write) and each whole call.
struct MailWaits {
    int replyMs = 2000;
    int callMs = 60000;
};

// Ends an earlier connection with QUIT, then connects, reads the 220 greeting
// and greets: with a user name and a password, EHLO and a login with AUTH
// LOGIN or AUTH PLAIN as offered; without them, or when EHLO is refused, HELO
// and no login. With security, STARTTLS comes before any login (then EHLO
// again), or TLS from the first byte; a password goes out in clear only with
// none, or with automatic when the server offers no STARTTLS. An empty server
// fails at once. Every wait also ends when the calling thread's stop token
// (currentStopToken) is stopped.
MailResult openMailConnection(const Text& server, int port, const Text& user, const Text& password,
                              MailSecurity security, const MailWaits& waits = MailWaits());

// The same as a logical: true when the connection is open and any login tried
// was accepted (235). waitMs bounds every silence; security is automatic
// unless given.
bool connectMailServer(const Text& server, int port, const Text& user, const Text& password,
                       int waitMs = 2000);
bool connectMailServer(const Text& server, int port, const Text& user, const Text& password,
                       MailSecurity security, int waitMs = 2000);

// Sends one mail over the open connection to every address of recipients
// (separated by ";" or ","): one RCPT TO each, all of them in To. It counts as
// sent when the server took at least one address and then the message. An
// htmlBody makes it multipart/alternative beside the plain body. Without an
// open connection nothing is sent. The bounds are those of the connection.
MailResult deliverMail(const Text& subject, const Text& body, const Text& recipients,
                       const Text& sender, const Text& htmlBody = Text());

// The same with a status text: empty when the mail was accepted, otherwise
// what failed.
Text sendMail(const Text& subject, const Text& body, const Text& recipient, const Text& sender);

}  // namespace navoket
