#pragma once

#include "platform/Bytes.h"
#include "settings/MailSettings.h"

namespace navoket {

// Mails the change notice for vesselName (the stored name, not whatever a
// window shows: the notice names the vessel the baseline belongs to) with the
// mail settings, over port 25. Shows nothing and reports nothing: a failed
// connection or a refused mail leaves no trace.
void sendChangeNotice(const MailSettings& mail, const Text& vesselName);

}  // namespace navoket
