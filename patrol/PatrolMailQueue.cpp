/*
 * Sends patrol mails at once and keeps those that fail in a first-in, first-out queue for retry.
 * send leaves at most one owed mail of each kind. Every attempt, first or retry, reads the stored
 * mail settings anew and records a notice or alert event in the history.
 */
#include "patrol/PatrolMailQueue.h"

#include <algorithm>

#include "history/HistoryEvent.h"
#include "mail/StoredMail.h"
#include "settings/MailSettings.h"
#include "watch/HistoryRecorder.h"

namespace navoket {

PatrolMailAttempt PatrolMailQueue::send(const PatrolMail& mail, const Text& vessel,
                                        const Text& digest) {
    const OwedMail fresh{mail, vessel, digest};
    const PatrolMailAttempt attempted = attempt(fresh);
    // Runs after the attempt whatever its outcome: a sent mail supersedes the owed one of its
    // kind, and a failed one takes its place.
    forgetOwed(mail.kind);
    if (!attempted.outcome.sent()) {
        // Mails already owed keep their schedule: the server is likely down
        // for them all, and one more failure says nothing new.
        if (m_owed.empty()) {
            // For example, a first failure with nothing owed sets the first delay. A failure while
            // mails are already owed leaves retryIn as it was.
            m_retryIn = m_schedule.delayAfterFailure();
        }
        m_owed.push_back(fresh);
    } else if (m_owed.empty()) {
        m_schedule.reset();
        m_retryIn.reset();
    }
    return attempted;
}

MailAttemptReport PatrolMailQueue::retry() {
    MailAttemptReport report;
    while (!m_owed.empty()) {
        report.attempts.push_back(attempt(m_owed.front()));
        // Stops at the first failure, so the failed mail stays at the front and later mails keep
        // their order behind it.
        if (!report.attempts.back().outcome.sent()) {
            m_retryIn = m_schedule.delayAfterFailure();
            report.retryIn = m_retryIn;
            return report;
        }
        m_owed.pop_front();
    }
    m_schedule.reset();
    m_retryIn.reset();
    return report;
}

PatrolMailAttempt PatrolMailQueue::attempt(const OwedMail& owed) {
    const PatrolMail& mail = owed.mail;
    const MailOutcome outcome =
        sendWithMailSettings(readStoredMailSettings(), mail.subject, mail.body, mail.htmlBody);
    // Failure alerts and recovery mails are both recorded as HistoryKind::alert, with the send's
    // reason as the failure text.
    recordHistoryEvent(NewHistoryEvent{
        owed.vessel,
        mail.kind == PatrolMailKind::notice ? HistoryKind::notice : HistoryKind::alert,
        outcome.sent() ? HistoryOutcome::sent : HistoryOutcome::notSent,
        owed.digest,
        outcome.reason,
        std::nullopt,
    });
    return PatrolMailAttempt{mail.kind, outcome};
}

void PatrolMailQueue::forgetOwed(PatrolMailKind kind) {
    std::erase_if(m_owed, [kind](const OwedMail& owed) { return owed.mail.kind == kind; });
}

}  // namespace navoket
