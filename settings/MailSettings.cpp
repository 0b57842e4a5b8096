#include "settings/MailSettings.h"

#include "settings/Settings.h"

namespace navoket {

MailSettings storedMailSettings() {
    return {readSetting(SettingKey::mailServer), readSetting(SettingKey::mailAccount),
            readSetting(SettingKey::mailPassword), readSetting(SettingKey::mailRecipient)};
}

}  // namespace navoket
