#pragma once

#include <optional>

#include "platform/Bytes.h"
#include "platform/Clock.h"

namespace navoket {

// Which mail a patrol tick calls for.
enum class AlertMail { none, failure, recovery };

// What an alert or recovery mail tells: the failed ticks in a row, why the
// last one failed, and when a check last succeeded (for a recovery: the
// tick that just did).
struct AlertFacts {
    int failedTicks = 0;
    Text lastReason;
    std::optional<LocalTime> lastSuccess;
};

struct AlertDecision {
    AlertMail mail = AlertMail::none;
    AlertFacts facts;
};

// The failure alerts of a patrol: after alertAfter failed ticks in a row
// one alert, and when a tick succeeds after it one recovery mail; nothing
// repeats in between. An alertAfter of 0 or less switches alerts off.
class FailureAlertState {
public:
    explicit FailureAlertState(int alertAfter) : m_alertAfter(alertAfter) {}

    // The threshold as the settings say it now; the count so far stays.
    void setAlertAfter(int alertAfter) { m_alertAfter = alertAfter; }

    AlertDecision tickFailed(const Text& reason);
    AlertDecision tickSucceeded(const LocalTime& now);

    bool alerted() const { return m_alerted; }
    const AlertFacts& facts() const { return m_facts; }

private:
    int m_alertAfter;
    bool m_alerted = false;
    AlertFacts m_facts;
};

}  // namespace navoket
