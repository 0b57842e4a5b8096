#pragma once

#include <optional>

#include "mail/FailureAlertState.h"
#include "platform/Bytes.h"

namespace navoket {

// The mails a patrol sends.
enum class PatrolMailKind { notice, failureAlert, recovery };

// One mail as it goes out, texts in code page 936; an empty htmlBody makes
// it plain text only.
struct PatrolMail {
    PatrolMailKind kind = PatrolMailKind::notice;
    Text subject;
    Text body;
    Text htmlBody;
};

// The change notice for the stored vessel, its designed text first and then
// what changed from the before block (unknown: nothing) to the after block,
// as rows in the plain text and as a before/after table in the HTML part.
PatrolMail changeNoticeMail(const Text& storedVessel, const std::optional<Text>& beforeBlock,
                            const Text& afterBlock);

// The failure alert and the recovery mail for the vessel checked.
PatrolMail failureAlertMail(const Text& vessel, const AlertFacts& facts);
PatrolMail recoveryMail(const Text& vessel, const AlertFacts& facts);

}  // namespace navoket
