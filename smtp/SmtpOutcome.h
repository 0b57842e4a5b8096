#pragma once

#include "smtp/MailResult.h"
#include "smtp/SmtpConnection.h"

namespace navoket {

// The server's own words for a detail text, on one line.
Text replyText(const SmtpReply& reply);

// The failure a step ends in: refusal with the server's words when it
// answered with another code, what broke the connection when it did not.
MailResult replyFailure(const SmtpConnection& connection, MailFailure refusal,
                        const SmtpReply& reply);

}  // namespace navoket
