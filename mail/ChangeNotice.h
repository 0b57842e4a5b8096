#pragma once

#include "mail/MailOutcome.h"
#include "platform/Bytes.h"
#include "settings/MailSettings.h"

namespace navoket {

// The change notice's own subject (for the stored vessel) and body, code
// page 936.
Text changeNoticeSubject(const Text& vesselName);
Text changeNoticeBody();

// Mails the change notice for vesselName (the stored name, not whatever a
// window shows: the notice names the vessel the baseline belongs to) with the
// mail settings (port and security included), and says whether it was sent
// and why not. Shows nothing.
MailOutcome deliverChangeNotice(const StoredMailSettings& mail, const Text& vesselName);

// The same, its outcome left unlooked at.
void sendChangeNotice(const StoredMailSettings& mail, const Text& vesselName);

}  // namespace navoket
