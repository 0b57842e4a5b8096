#pragma once

#include <string_view>

namespace navoket {

// Every key of config.ini that the program reads or writes. Where each one
// lives (section and key name) is written down once, in SettingKey.cpp;
// nothing else spells a section or a key.
enum class SettingKey {
    mailServer,     // "Email" / "smtp": the SMTP server
    mailAccount,    // "Email" / "account": SMTP user and sender address
    mailPassword,   // "Email" / "password"
    mailRecipient,  // "Email" / "receive": where the notices go, ";" or "," between several
    mailPort,       // "Email" / "port": empty for the security's usual port
    mailSecurity,   // "Email" / "security": "auto", "starttls", "ssl" or "none"
    vesselName,     // "Ship" / "Name": the default vessel, "0" when unset
    baseline,       // "Ship" / "Data": the stored digest, "0" when unset
    alertAfter,     // "Patrol" / "alertAfter": failed ticks in a row before an alert
    // "Endpoints": hosts of the outside services, never written by the program.
    scheduleHost,  // "schedule"
    updateHost,    // "update"
    addressHost0,  // "lookup0": the default address service
    addressHost1,  // "lookup1" … "lookup7": the numbered address services
    addressHost2,
    addressHost3,
    addressHost4,
    addressHost5,
    addressHost6,
    addressHost7,
};

struct SettingPlace {
    std::string_view section;
    std::string_view key;
};

SettingPlace settingPlace(SettingKey key);

// The host key of address service number service: 1 to 7 their own, every
// other number the default service's.
SettingKey addressHostKey(int service);

}  // namespace navoket
