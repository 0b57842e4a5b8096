#pragma once

#include "mail/FailureAlertState.h"
#include "mail/MailOutcome.h"
#include "platform/Bytes.h"
#include "settings/MailSettings.h"

namespace navoket {

// The failure alert and the recovery mail of a patrol, for a vessel, from
// the facts of FailureAlertState. Texts are code-page-936 bytes.
Text failureAlertSubject(const Text& vessel);
Text failureAlertBody(const Text& vessel, const AlertFacts& facts);
Text recoveryMailSubject(const Text& vessel);
Text recoveryMailBody(const Text& vessel, const AlertFacts& facts);

// Sends them with the mail settings, as the change notice goes.
MailOutcome deliverFailureAlert(const StoredMailSettings& mail, const Text& vessel,
                                const AlertFacts& facts);
MailOutcome deliverRecoveryMail(const StoredMailSettings& mail, const Text& vessel,
                                const AlertFacts& facts);

}  // namespace navoket
