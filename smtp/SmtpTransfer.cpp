/*
 * Sends one mail over a session that greetServer has readied. transferMail first checks the
 * addresses locally, then runs MAIL FROM, the RCPT TO commands, DATA, the dot-stuffed message and
 * its closing reply in that order, and stops at the first step that fails. A refusal while the
 * connection stays open is followed by RSET through refused, so the session can carry another
 * mail. A code-0 reply is reported through replyFailure as the transport error behind it.
 */
#include "smtp/SmtpTransfer.h"

#include "smtp/LocalHostName.h"
#include "smtp/SmtpOutcome.h"

namespace navoket {
namespace {

// RFC 5321 section 4.5.3.1.3: a path is at most 256 octets, brackets included.
constexpr std::size_t maxAddressLength = 254;

// RFC 5321 section 4.1.2: a path holds no controls; one would end the command
// early and smuggle in another.
bool isSafeAddress(const Text& address) {
    // The 254 leaves room for the two angle brackets that the commands put around the address.
    return address.size() <= maxAddressLength && !hasControlCharacter(address);
}

MailResult refused(SmtpConnection& connection, MailFailure refusal, const SmtpReply& reply) {
    const MailResult result = replyFailure(connection, refusal, reply);
    if (connection.isOpen()) {
        // RSET's own reply is not checked: the result already holds the failure of the refused
        // step.
        connection.command("RSET");
    }
    return result;
}

MailResult checkAddresses(const MailMessage& message) {
    if (message.recipients.empty()) {
        // All checks run before any command, so a rejected message sends nothing and leaves the
        // session as it was.
        return MailResult{MailFailure::noRecipient, {}};
    }
    if (!isSafeAddress(message.sender)) {
        return MailResult{MailFailure::badAddress, "sender"};
    }
    for (const Text& recipient : message.recipients) {
        if (!isSafeAddress(recipient)) {
            return MailResult{MailFailure::badAddress, "recipient"};
        }
    }
    return MailResult{};
}

// RCPT TO for every address; the last refusal when none was taken.
MailResult addRecipients(SmtpConnection& connection, const std::vector<Text>& recipients) {
    bool anyTaken = false;
    SmtpReply lastRefusal;
    for (const Text& recipient : recipients) {
        const SmtpReply reply = connection.command("RCPT TO:<" + recipient + ">");
        if (reply.code == 250 || reply.code == 251) {
            anyTaken = true;
        } else if (!connection.isOpen()) {
            return replyFailure(connection, MailFailure::recipientsRefused, reply);
        } else {
            lastRefusal = reply;
        }
    }
    return anyTaken ? MailResult{}
                    : refused(connection, MailFailure::recipientsRefused, lastRefusal);
}

}  // namespace

MailResult transferMail(SmtpConnection& connection, const MailMessage& message) {
    const MailResult checked = checkAddresses(message);
    if (!checked.ok()) {
        return checked;
    }
    const SmtpReply mailFrom = connection.command("MAIL FROM:<" + message.sender + ">");
    if (mailFrom.code != 250) {
        return refused(connection, MailFailure::senderRefused, mailFrom);
    }
    const MailResult added = addRecipients(connection, message.recipients);
    if (!added.ok()) {
        return added;
    }
    const SmtpReply data = connection.command("DATA");
    if (data.code != 354) {
        return refused(connection, MailFailure::dataRefused, data);
    }
    if (!connection.sendData(buildMailMessage(message, localHostName()))) {
        // sendData yields no reply, so an empty SmtpReply makes replyFailure report the
        // connection's own last error.
        return replyFailure(connection, MailFailure::connectionLost, SmtpReply{});
    }
    const SmtpReply accepted = connection.readReply();
    if (accepted.code != 250) {
        return refused(connection, MailFailure::messageRefused, accepted);
    }
    return MailResult{};
}

}  // namespace navoket
