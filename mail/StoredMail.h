#pragma once

#include "mail/MailOutcome.h"
#include "platform/Bytes.h"
#include "settings/MailSettings.h"

namespace navoket {

// The one path of the program's notices: connects with the mail settings
// (server, port, security, account, password) and sends one mail from the
// account to their recipients. Shows nothing.
MailOutcome sendWithMailSettings(const StoredMailSettings& settings, const Text& subject,
                                 const Text& body, const Text& htmlBody = Text());

}  // namespace navoket
