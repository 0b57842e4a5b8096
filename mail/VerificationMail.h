#pragma once

#include "mail/MailSettings.h"
#include "platform/Bytes.h"
#include "platform/MailResult.h"

namespace navoket {

// Tests mail settings: connects to the server on the port with the account
// and the security, shows "信息状态为真" or "信息状态为假", sends the
// verification mail to the recipients with the user as sender whatever the
// connection gave, then shows where to look for it. Texts are
// code-page-936 bytes.
void sendVerificationMail(const Text& server, const Text& user, const Text& password,
                          const Text& recipient, int port = 25,
                          MailSecurity security = MailSecurity::automatic);

// The same for the settings as stored or typed, port and security as texts.
// A port or security text that does not read is said in a box instead, and
// nothing is sent; false then, true when the test ran.
bool sendVerificationMail(const StoredMailSettings& settings);

}  // namespace navoket
