#pragma once

#include "mail/MailOutcome.h"

namespace navoket {

// Mails the change notice for the stored vessel ("Ship"/"Name") with the
// stored mail settings (section "Email", port and security included), and
// says whether it was sent and why not. Shows nothing.
MailOutcome deliverChangeNotice();

// The same, its outcome left unlooked at.
void sendChangeNotice();

}  // namespace navoket
