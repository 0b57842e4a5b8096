#pragma once

#include "smtp/MailMessage.h"
#include "smtp/MailResult.h"
#include "smtp/SmtpConnection.h"

namespace navoket {

// One mail over a greeted session (RFC 5321 section 3.3): MAIL FROM, one
// RCPT TO for each recipient, DATA and the message. A refused recipient does
// not stop the others; the mail goes on when at least one was taken. After a
// refusal the transaction is reset (RSET) so the connection can carry the
// next mail.
MailResult transferMail(SmtpConnection& connection, const MailMessage& message);

}  // namespace navoket
