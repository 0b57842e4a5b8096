#pragma once

#include "platform/Bytes.h"

namespace navoket {

// How the sender protects the dialogue with the server.
enum class MailSecurity {
    automatic,    // STARTTLS whenever the EHLO reply offers it, else the plain exchange
    startTls,     // STARTTLS required: a server without it is refused
    implicitTls,  // TLS from the first byte (RFC 8314)
    none,         // the plain exchange, never TLS
};

// What ended a mail call of the sender; none when it did what was asked.
enum class MailFailure {
    none,
    noServer,             // empty, or holding control characters
    badPort,              // not 1 to 65535
    badSecurity,          // an encryption setting the sender does not know
    lookupFailed,         // the server's name gave no address
    connectFailed,        // nothing took the connection
    noGreeting,           // no 220 greeting
    heloRefused,          // HELO not answered with 250
    tlsNotOffered,        // STARTTLS required but not offered
    tlsRefused,           // STARTTLS not answered with 220
    tlsFailed,            // the TLS handshake or a TLS record failed
    certificateRejected,  // the server's certificate did not verify
    loginRefused,         // the login was not accepted (235)
    timedOut,             // the server fell silent past the wait limit
    callBoundReached,     // the whole call ran past its bound
    stopped,              // the caller asked to stop
    connectionLost,       // the server closed or broke the connection
    notConnected,         // a mail without an open connection
    noRecipient,          // no address in the recipient list
    badAddress,           // an address with a control character, or too long
    senderRefused,        // MAIL FROM refused
    recipientsRefused,    // every RCPT TO refused
    dataRefused,          // DATA refused
    messageRefused,       // the message refused after its data
};

// The outcome of a mail call: detail holds the server's reply or the lower
// layer's words (ASCII as they came), empty when there are none.
struct MailResult {
    MailFailure failure = MailFailure::none;
    Text detail;

    bool ok() const { return failure == MailFailure::none; }
};

}  // namespace navoket
