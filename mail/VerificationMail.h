#pragma once

#include <optional>

#include "platform/Bytes.h"
#include "settings/MailSettings.h"
#include "smtp/MailResult.h"

namespace navoket {

// Tests mail settings: connects to the server on the port with the account
// and the security, shows "信息状态为真" or "信息状态为假", sends the
// verification mail to the recipients with the user as sender whatever the
// connection gave, then shows where to look for it. Texts are
// code-page-936 bytes.
void sendVerificationMail(const Text& server, const Text& user, const Text& password,
                          const Text& recipient, int port = 25,
                          MailSecurity security = MailSecurity::automatic);

// The same sequence in its steps, for the windows, which wait for the server
// off the window thread and show the boxes on it. The connection stays open
// from connectForVerification to sendVerificationMessage.

// The account as it connects: server, login, and port and security read
// from their texts.
struct VerificationAccount {
    Text server;
    Text user;
    Text password;
    int port = 25;
    MailSecurity security = MailSecurity::automatic;
};

// The settings as stored or typed, port and security as texts. A port or
// security text that does not read is said in a box instead; nothing then.
std::optional<VerificationAccount> verificationAccount(const StoredMailSettings& settings);
bool connectForVerification(const VerificationAccount& account);
void tellVerificationStatus(bool connected);
void sendVerificationMessage(const Text& recipients, const Text& sender);
void tellVerificationSent();

}  // namespace navoket
