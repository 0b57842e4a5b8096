#include "tools/patrol/ServiceTick.h"

#include <cstdio>

#include "platform/StopToken.h"
#include "text/CodePageText.h"
#include "watch/HistoryRecorder.h"

namespace navoket {
namespace {

const char* mailName(PatrolMailKind kind) {
    switch (kind) {
        case PatrolMailKind::notice:
            return "the change notice";
        case PatrolMailKind::failureAlert:
            return "the failure alert";
        case PatrolMailKind::recovery:
            break;
    }
    return "the recovery mail";
}

// The journal hears of every mail; the check lines stay one per check.
void sayMailAttempts(const MailAttemptReport& report) {
    for (const PatrolMailAttempt& attempt : report.attempts) {
        if (attempt.outcome.sent()) {
            std::fprintf(stderr, "navoket-patrol: %s was sent\n", mailName(attempt.kind));
        } else {
            std::fprintf(stderr, "navoket-patrol: %s was not sent: %s\n", mailName(attempt.kind),
                         ansiToUtf8(attempt.outcome.reason).c_str());
        }
    }
    if (report.retryIn) {
        std::fprintf(stderr, "navoket-patrol: mails not sent are tried again in %lld s\n",
                     static_cast<long long>(report.retryIn->count()));
    }
    std::fflush(stderr);
}

}  // namespace

ServiceTicker::~ServiceTicker() {
    closeHistoryRecorder();
}

std::optional<PatrolTickReport> ServiceTicker::tick(const Text& pageUrl, const Text& vessel) {
    // Another site is another schedule: what was mailed for the old one
    // says nothing about the new one.
    if (!m_engine || pageUrl != m_pageUrl) {
        m_engine.emplace(pageUrl, PatrolMode::service);
        m_pageUrl = pageUrl;
    }
    PatrolTickReport report = m_engine->tick(vessel);
    if (currentStopToken().stop_requested()) {
        return std::nullopt;
    }
    sayMailAttempts(report.mail);
    return report;
}

std::optional<std::chrono::seconds> ServiceTicker::owedMailRetryIn() const {
    return m_engine ? m_engine->owedMailRetryIn() : std::nullopt;
}

void ServiceTicker::retryOwedMail() {
    if (m_engine) {
        sayMailAttempts(m_engine->retryOwedMail());
    }
}

void ServiceTicker::settingsGone() {
    closeHistoryRecorder();
}

}  // namespace navoket
