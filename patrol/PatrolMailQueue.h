#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "mail/MailOutcome.h"
#include "mail/NoticeRetrySchedule.h"
#include "patrol/PatrolMail.h"
#include "platform/Bytes.h"

namespace navoket {

// One attempt to send a patrol mail.
struct PatrolMailAttempt {
    PatrolMailKind kind = PatrolMailKind::notice;
    MailOutcome outcome;
};

// What attempts at sending patrol mails did, in order, and when the mails
// still owed are due to be tried again.
struct MailAttemptReport {
    std::vector<PatrolMailAttempt> attempts;
    std::optional<std::chrono::seconds> retryIn;
};

// The dependable path of a patrol's mails: each goes out with the mail
// settings as stored at the attempt, and every attempt is recorded in the
// history (kind notice or alert, sent or notSent). A mail that could not be
// sent is owed and tried again on the NoticeRetrySchedule; a newer mail of
// the same kind takes the place of an owed one, whose news it carries. It
// keeps no clock: its owner waits retryIn() and then calls retry().
class PatrolMailQueue {
public:
    // vessel and digest go into the history with the attempts.
    PatrolMailAttempt send(const PatrolMail& mail, const Text& vessel, const Text& digest);

    // Tries the owed mails in order; the first that fails again waits for
    // the next delay of the schedule, together with those behind it.
    MailAttemptReport retry();

    // The wait before the next retry, counted from the last failed attempt;
    // nothing when no mail is owed.
    std::optional<std::chrono::seconds> retryIn() const { return m_retryIn; }

private:
    struct OwedMail {
        PatrolMail mail;
        Text vessel;
        Text digest;
    };

    PatrolMailAttempt attempt(const OwedMail& owed);
    void forgetOwed(PatrolMailKind kind);

    std::deque<OwedMail> m_owed;
    NoticeRetrySchedule m_schedule;
    std::optional<std::chrono::seconds> m_retryIn;
};

}  // namespace navoket
