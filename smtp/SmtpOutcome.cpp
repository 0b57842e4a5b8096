/*
 * Turns the result of one SMTP step into a MailResult. When the server answered, replyFailure
 * keeps the step's own refusal with the reply text, flattened to one line by replyText. A code-0
 * reply means no usable reply, so it asks the connection for lastError instead, and failureOf maps
 * that error onto a MailFailure. The connection must still hold the error of the step that gave
 * the code-0 reply.
 */
#include "smtp/SmtpOutcome.h"

namespace navoket {
namespace {

// The cases none and garbled have no MailFailure of their own, so both fall through to the refusal
// the caller named.
MailFailure failureOf(SmtpTransportError error, MailFailure refusal) {
    switch (error) {
        case SmtpTransportError::lookupFailed:
            return MailFailure::lookupFailed;
        case SmtpTransportError::connectFailed:
            return MailFailure::connectFailed;
        case SmtpTransportError::timedOut:
            return MailFailure::timedOut;
        case SmtpTransportError::callBoundReached:
            return MailFailure::callBoundReached;
        case SmtpTransportError::stopped:
            return MailFailure::stopped;
        case SmtpTransportError::closed:
            return MailFailure::connectionLost;
        case SmtpTransportError::tlsFailed:
            return MailFailure::tlsFailed;
        case SmtpTransportError::certificateRejected:
            return MailFailure::certificateRejected;
        case SmtpTransportError::none:
        case SmtpTransportError::garbled:
            break;
    }
    return refusal;
}

}  // namespace

Text replyText(const SmtpReply& reply) {
    if (reply.code == 0) {
        return "no reply from the server";
    }
    Text text = reply.text;
    // Trailing LFs go first so the last line's terminator does not become a trailing space:
    // "250-a\n250 b\n" gives "250-a 250 b".
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

MailResult replyFailure(const SmtpConnection& connection, MailFailure refusal,
                        const SmtpReply& reply) {
    if (reply.code != 0) {
        return MailResult{refusal, replyText(reply)};
    }
    return MailResult{failureOf(connection.lastError(), refusal), connection.lastErrorDetail()};
}

}  // namespace navoket
