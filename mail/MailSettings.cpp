/*
 * Reads the mail keys of the settings file as raw texts and writes port and security back. Parsing
 * is left to MailOptions.
 */
#include "mail/MailSettings.h"

#include "app/settings/Settings.h"
#include "mail/MailOptions.h"

namespace navoket {
namespace {

const Text emailSection = "Email";

}  // namespace

StoredMailSettings readStoredMailSettings() {
    StoredMailSettings settings;
    settings.server = readSetting(emailSection, "smtp");
    settings.user = readSetting(emailSection, "account");
    settings.password = readSetting(emailSection, "password");
    settings.recipients = readSetting(emailSection, "receive");
    settings.port = readSetting(emailSection, "port");
    settings.security = readSetting(emailSection, "security");
    return settings;
}

bool storeMailPortAndSecurity(const Text& port, const Text& security) {
    // The port is written first and security is always attempted, even when the port write failed.
    // The result is false if either write failed.
    const bool portStored = writeSetting(emailSection, "port", port);
    return writeSetting(emailSection, "security", security) && portStored;
}

int readAlertAfter() {
    return parseAlertAfter(readSetting("Patrol", "alertAfter"));
}

}  // namespace navoket
