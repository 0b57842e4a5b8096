#pragma once

#include <chrono>
#include <optional>

#include "patrol/PatrolEngine.h"
#include "platform/Bytes.h"

namespace navoket {

// The one place where the service meets the patrol's work: a patrol engine
// that keeps running (one notice for each new distinct digest, the failure
// alerts, owed mails tried again, every tick in the history, the baseline
// never written), and what its mails did, said on standard error. One ticker
// lives as long as the service, so that it remembers what it has mailed.
class ServiceTicker {
public:
    ServiceTicker() = default;
    // Folds the history's log into its file, as the windows do at their end.
    ~ServiceTicker();
    ServiceTicker(const ServiceTicker&) = delete;
    ServiceTicker& operator=(const ServiceTicker&) = delete;

    // One tick for the vessel against the schedule page at pageUrl. Nothing
    // when the thread's stop token was stopped during the check: the tick
    // then counts for nothing (not recorded, not reported).
    std::optional<PatrolTickReport> tick(const Text& pageUrl, const Text& vessel);

    // When mails still owed are due to be tried again; nothing when none is.
    // The time runs from the attempt that failed, not from the last tick.
    std::optional<std::chrono::steady_clock::time_point> owedMailDue() const {
        return m_owedMailDue;
    }
    void retryOwedMail();

    // The settings cannot be used (their folder may have gone): the history
    // file is opened anew at the next tick, in the folder as it is then.
    void settingsGone();

private:
    void sayMailAttempts(const MailAttemptReport& report) const;

    Text m_pageUrl;
    std::optional<PatrolEngine> m_engine;
    std::optional<std::chrono::steady_clock::time_point> m_owedMailDue;
};

}  // namespace navoket
