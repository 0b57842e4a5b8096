#pragma once

#include "mail/MailOutcome.h"
#include "platform/Bytes.h"

namespace navoket {

// The one path of the program's notices: connects with the stored mail
// settings (server, port, security, account, password) and sends one mail
// from the account to the stored recipients. Shows nothing.
MailOutcome sendWithStoredSettings(const Text& subject, const Text& body,
                                   const Text& htmlBody = Text());

}  // namespace navoket
