#pragma once

#include "platform/Bytes.h"

namespace navoket {

// The mail settings as stored in section "Email", each the text as stored
// (mail/MailOptions says how port and security read).
struct StoredMailSettings {
    Text server;      // "smtp"
    Text user;        // "account": login and sender address
    Text password;    // "password"
    Text recipients;  // "receive": one address or several, by ";" or ","
    Text port;        // "port"
    Text security;    // "security"
};

StoredMailSettings readStoredMailSettings();

// Writes "port" and then "security"; false when either could not be stored.
bool storeMailPortAndSecurity(const Text& port, const Text& security);

}  // namespace navoket
