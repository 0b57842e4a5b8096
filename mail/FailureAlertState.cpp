/*
 * Counts failed patrol ticks and decides which mail, if any, each tick calls for.
 */
#include "mail/FailureAlertState.h"

namespace navoket {

AlertDecision FailureAlertState::tickFailed(const Text& reason) {
    ++m_facts.failedTicks;
    m_facts.lastReason = reason;
    // The count rises before the check, so an alertAfter of 3 alerts on the third failure in a
    // row. m_alerted blocks every later failure until a success.
    if (m_alertAfter <= 0 || m_alerted || m_facts.failedTicks < m_alertAfter) {
        return AlertDecision{AlertMail::none, m_facts};
    }
    m_alerted = true;
    return AlertDecision{AlertMail::failure, m_facts};
}

AlertDecision FailureAlertState::tickSucceeded(const LocalTime& now) {
    const bool recovered = m_alerted;
    // The facts are copied before the reset so the recovery mail still reports the ended run.
    AlertFacts facts = m_facts;
    facts.lastSuccess = now;
    m_facts = AlertFacts{0, Text(), now};
    m_alerted = false;
    return AlertDecision{recovered ? AlertMail::recovery : AlertMail::none, facts};
}

}  // namespace navoket
