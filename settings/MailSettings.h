#pragma once

#include "platform/Bytes.h"

namespace navoket {

// The account that mails go out with, as stored in section "Email".
struct MailSettings {
    Text server;
    Text account;  // SMTP user name and sender address
    Text password;
    Text recipient;
};

MailSettings storedMailSettings();

}  // namespace navoket
