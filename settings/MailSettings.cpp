/*
 * Reads the six "Email" settings into one StoredMailSettings and writes back port and security.
 */
#include "settings/MailSettings.h"

#include "settings/Settings.h"

namespace navoket {

StoredMailSettings readStoredMailSettings() {
    StoredMailSettings settings;
    settings.server = readSetting(SettingKey::mailServer);
    settings.user = readSetting(SettingKey::mailAccount);
    settings.password = readSetting(SettingKey::mailPassword);
    settings.recipients = readSetting(SettingKey::mailRecipient);
    settings.port = readSetting(SettingKey::mailPort);
    settings.security = readSetting(SettingKey::mailSecurity);
    return settings;
}

bool storeMailPortAndSecurity(const Text& port, const Text& security) {
    const bool portStored = writeSetting(SettingKey::mailPort, port);
    // Port is written first and its result kept, so security is still attempted when port fails.
    return writeSetting(SettingKey::mailSecurity, security) && portStored;
}

}  // namespace navoket
