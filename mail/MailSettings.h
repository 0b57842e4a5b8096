#pragma once

#include "platform/Bytes.h"

namespace navoket {

// The one place that reads and writes the mail keys of the settings file:
// section "Email" (server, account, password, recipients, port, security)
// and the alert threshold of section "Patrol". Values are the texts as
// stored; MailOptions says how port, security and threshold read.
struct StoredMailSettings {
    Text server;      // "smtp"
    Text user;        // "account": login and sender address
    Text password;    // "password"
    Text recipients;  // "receive": one address or several, by ";" or ","
    Text port;        // "port"
    Text security;    // "security"
};

StoredMailSettings readStoredMailSettings();

// Writes "port" and then "security" of section "Email"; false when either
// could not be stored.
bool storeMailPortAndSecurity(const Text& port, const Text& security);

// "Patrol"/"alertAfter" read as parseAlertAfter reads it.
int readAlertAfter();

}  // namespace navoket
