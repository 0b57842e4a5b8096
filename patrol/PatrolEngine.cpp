/*
 * Runs one patrol tick for a vessel. It checks the schedule page against the baseline and records
 * the result in the history. It then tells the caller, and hands any change notice, failure alert
 * or recovery mail to the mail queue. The stop token is checked before anything is recorded, and
 * the queue's retry delay is read last, after this tick's sends. noticeDue keeps the service-mode
 * memory of which digest has already been mailed.
 */
#include "patrol/PatrolEngine.h"

#include <utility>

#include "history/HistoryEvent.h"
#include "mail/MailOptions.h"
#include "patrol/NoticedDigest.h"
#include "patrol/PatrolMail.h"
#include "platform/Clock.h"
#include "platform/StopToken.h"
#include "settings/Settings.h"
#include "watch/HistoryRecorder.h"

namespace navoket {
namespace {

// How far back a service started anew looks for the notice it sent last.
constexpr std::int64_t historyLookBack = 500;

// failed, and any value the switch does not name, maps to HistoryOutcome::failed.
HistoryOutcome historyOutcome(PatrolFinding finding) {
    switch (finding) {
        case PatrolFinding::same:
            return HistoryOutcome::same;
        case PatrolFinding::changed:
            return HistoryOutcome::changed;
        case PatrolFinding::failed:
            break;
    }
    return HistoryOutcome::failed;
}

// The before and after blocks are filled only for a change. beforeBlock is whatever historyBlock
// gives for the baseline.
PatrolTickReport reportOf(const PatrolCheck& check) {
    PatrolTickReport report;
    report.finding = check.finding;
    report.failure = check.failure;
    report.digest = check.digest;
    if (check.finding == PatrolFinding::changed) {
        report.beforeBlock = historyBlock(check.baseline);
        report.afterBlock = check.block;
    }
    return report;
}

}  // namespace

PatrolEngine::PatrolEngine(Text schedulePageUrl, PatrolMode mode)
    : m_schedulePageUrl(std::move(schedulePageUrl)), m_mode(mode) {}

PatrolTickReport PatrolEngine::tick(const Text& vessel, const OnChecked& onChecked) {
    const PatrolCheck check = checkPatrolledVessel(m_schedulePageUrl, vessel);
    // Whoever stopped the tick wants none of its consequences: a check cut
    // short is no failure of the site.
    if (currentStopToken().stop_requested()) {
        // Only the failure text is kept. finding stays at its default, failed, and nothing is
        // recorded, reported or mailed.
        PatrolTickReport stopped;
        stopped.failure = check.failure;
        return stopped;
    }
    record(vessel, check);
    PatrolTickReport report = reportOf(check);
    if (onChecked) {
        onChecked(report);
    }
    if (noticeDue(vessel, check)) {
        sendNotice(vessel, report);
    }
    sendAlerts(vessel, check, report);
    // Read after this tick's mails, so it includes any delay a failed send here has just set.
    report.mail.retryIn = m_mail.retryIn();
    return report;
}

void PatrolEngine::record(const Text& vessel, const PatrolCheck& check) {
    NewHistoryEvent event{vessel,       HistoryKind::patrol, historyOutcome(check.finding),
                          check.digest, check.failure,       std::nullopt};
    // A failed check carries no block into the history; same and changed ones keep the fetched
    // block.
    if (check.finding != PatrolFinding::failed) {
        event.block = check.block;
    }
    recordHistoryEvent(event);
}

bool PatrolEngine::noticeDue(const Text& vessel, const PatrolCheck& check) {
    // Service mode reads the history once per engine, on its first tick, which comes after this
    // tick's patrol event is recorded. A restarted service then skips the notice it already sent.
    if (m_mode == PatrolMode::service && !m_noticedDigestRead) {
        m_noticedDigest = lastNoticedDigest(recentHistoryEvents(vessel, historyLookBack));
        m_noticedDigestRead = true;
    }
    // A same finding clears the memory in either mode, so the next change mails again even when
    // its digest repeats an earlier one.
    if (check.finding == PatrolFinding::same) {
        m_noticedDigest.reset();
    }
    if (check.finding != PatrolFinding::changed) {
        return false;
    }
    if (m_mode == PatrolMode::window) {
        return true;
    }
    // For example, a change to digest A mails and remembers A. A later tick still at A mails
    // nothing, and a change to B mails and remembers B. A is remembered even when its send fails,
    // since the queue then owes it.
    if (m_noticedDigest == check.digest) {
        return false;
    }
    m_noticedDigest = check.digest;
    return true;
}

// The notice names the stored vessel, the one the baseline belongs to; the
// history keeps it with the vessel checked.
void PatrolEngine::sendNotice(const Text& vessel, PatrolTickReport& report) {
    // The subject names the stored vessel setting, not the vessel argument. That argument and the
    // digest go to the queue for the history.
    const PatrolMail notice = changeNoticeMail(readSetting(SettingKey::vesselName),
                                               report.beforeBlock, report.afterBlock);
    report.mail.attempts.push_back(m_mail.send(notice, vessel, report.digest));
}

// Any block counts as a success, a change as well as sameness.
void PatrolEngine::sendAlerts(const Text& vessel, const PatrolCheck& check,
                              PatrolTickReport& report) {
    // alertAfter is read from the settings on every tick, so a changed setting counts from the
    // next tick on.
    m_alerts.setAlertAfter(parseAlertAfter(readSetting(SettingKey::alertAfter)));
    const AlertDecision decision = check.finding == PatrolFinding::failed
                                       ? m_alerts.tickFailed(check.failure)
                                       : m_alerts.tickSucceeded(currentLocalTime());
    switch (decision.mail) {
        case AlertMail::none:
            return;
        case AlertMail::failure:
            report.mail.attempts.push_back(
                m_mail.send(failureAlertMail(vessel, decision.facts), vessel, {}));
            return;
        case AlertMail::recovery:
            report.mail.attempts.push_back(
                m_mail.send(recoveryMail(vessel, decision.facts), vessel, {}));
            return;
    }
}

}  // namespace navoket
