#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "mail/FailureAlertState.h"
#include "patrol/PatrolMailQueue.h"
#include "patrol/PatrolTick.h"
#include "platform/Bytes.h"

namespace navoket {

// How a patrol goes on after a change.
enum class PatrolMode {
    // The patrol window's: it stops at the change, and every change it is
    // told of gets its notice.
    window,
    // A patrol that keeps running: one notice for each new digest, so a
    // schedule that stays changed mails once and each further change again.
    service,
};

// What one tick found and did.
struct PatrolTickReport {
    PatrolFinding finding = PatrolFinding::failed;
    Text failure;  // failed: why, for the user
    Text digest;   // same and changed
    // changed: the blocks before (the baseline's, when the history has it)
    // and after.
    std::optional<Text> beforeBlock;
    Text afterBlock;
    // The mails of this tick (notice, failure alert, recovery), in order,
    // and when the mails still owed are due again.
    MailAttemptReport mail;
};

// The patrol without a window: the check of each tick, its history, the
// change notice with what changed, the failure alerts, and the mails owed
// and tried again. Used by one thread at a time (any thread); every wait
// watches that thread's stop token. Never writes the baseline.
class PatrolEngine {
public:
    // Hears what a tick found before its mails go out.
    using OnChecked = std::function<void(const PatrolTickReport&)>;

    PatrolEngine(Text schedulePageUrl, PatrolMode mode);

    // One tick for the vessel: fetched and compared with the stored baseline
    // (read anew), recorded (kind patrol); a change mails the notice for the
    // stored vessel ("Ship"/"Name") when one is due, and "Patrol"/alertAfter
    // failed ticks in a row one failure alert, the next success one recovery
    // mail. A tick stopped through the stop token counts for nothing.
    PatrolTickReport tick(const Text& vessel, const OnChecked& onChecked = {});

    // The wait before owed mails are tried again; nothing when none is owed.
    std::optional<std::chrono::seconds> owedMailRetryIn() const { return m_mail.retryIn(); }
    MailAttemptReport retryOwedMail() { return m_mail.retry(); }

private:
    void record(const Text& vessel, const PatrolCheck& check);
    bool noticeDue(const Text& vessel, const PatrolCheck& check);
    void sendNotice(const Text& vessel, PatrolTickReport& report);
    void sendAlerts(const Text& vessel, const PatrolCheck& check, PatrolTickReport& report);

    Text m_schedulePageUrl;
    PatrolMode m_mode;
    FailureAlertState m_alerts{0};
    // service: the digest whose notice went out (or is owed) since the
    // schedule last matched the baseline.
    std::optional<Text> m_noticedDigest;
    // service: whether m_noticedDigest has been read from the history, so
    // that a service started anew (or run once at a time) does not mail a
    // change it has mailed before.
    bool m_noticedDigestRead = false;
    PatrolMailQueue m_mail;
};

}  // namespace navoket
