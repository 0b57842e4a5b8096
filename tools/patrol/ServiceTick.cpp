#include "tools/patrol/ServiceTick.h"

#include <cstdio>

#include "platform/StopToken.h"
#include "text/CodePageText.h"
#include "watch/HistoryRecorder.h"

namespace navoket {
namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

// The journal hears of every mail; the check lines stay one per check.
void ServiceTicker::sayMailAttempts(const MailAttemptReport& report) const {
    for (const PatrolMailAttempt& attempt : report.attempts) {
        if (attempt.outcome.sent()) {
            std::fprintf(stderr, "navoket-patrol: %s was sent\n", mailName(attempt.kind));
        } else {
            std::fprintf(stderr, "navoket-patrol: %s was not sent: %s\n", mailName(attempt.kind),
                         ansiToUtf8(attempt.outcome.reason).c_str());
        }
    }
    if (!report.attempts.empty() && m_owedMailDue) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(*m_owedMailDue - Clock::now());
        std::fprintf(stderr, "navoket-patrol: mails not sent are tried again in %lld s\n",
                     static_cast<long long>(wait.count()));
    }
    std::fflush(stderr);
}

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
    const bool owedBefore = m_owedMailDue.has_value();
    PatrolTickReport report = m_engine->tick(vessel);
    if (currentStopToken().stop_requested()) {
        return std::nullopt;
    }
    // Mails owed before the tick keep their time: a tick comes every period,
    // and the schedule's wait would start afresh at each one.
    if (!report.mail.retryIn) {
        m_owedMailDue.reset();
    } else if (!owedBefore) {
        m_owedMailDue = Clock::now() + *report.mail.retryIn;
    }
    sayMailAttempts(report.mail);
    return report;
}

void ServiceTicker::retryOwedMail() {
    if (!m_engine) {
        return;
    }
    const MailAttemptReport report = m_engine->retryOwedMail();
    m_owedMailDue.reset();
    if (report.retryIn) {
        m_owedMailDue = Clock::now() + *report.retryIn;
    }
    sayMailAttempts(report);
}

void ServiceTicker::settingsGone() {
    closeHistoryRecorder();
}

}  // namespace navoket
