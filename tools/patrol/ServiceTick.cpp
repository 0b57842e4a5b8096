#include "tools/patrol/ServiceTick.h"

#include <cstdio>
#include <utility>

#include "history/HistoryStore.h"
#include "mail/ChangeNotice.h"
#include "platform/StopToken.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

// As the patrol window judges a fetch: a failed fetch, or an error page that
// happens to carry the markers, says nothing about the schedule.
ServiceTickReport judge(const VesselFetch& fetch) {
    if (!fetch.hasBlock || fetch.fromErrorPage()) {
        return {PatrolFinding::failed,
                {},
                fetch.hasBlock ? errorPageReason(fetch.status) : fetch.failure};
    }
    const bool same = fetch.digest == readSetting(SettingKey::baseline);
    return {same ? PatrolFinding::same : PatrolFinding::changed, fetch.digest, {}};
}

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

// A history that cannot be written never stops the patrol; the journal says so.
void record(HistoryStore& store, const NewHistoryEvent& event) {
    if (!store.isOpen() || !store.record(event, readSetting(SettingKey::baseline)).ok()) {
        std::fputs("navoket-patrol: the history file could not be written\n", stderr);
    }
}

void sayNoticeFailed(const Text& vessel, const MailOutcome& outcome) {
    std::fprintf(stderr, "navoket-patrol: the change notice for %s was not sent: %s\n",
                 ansiToUtf8(vessel).c_str(), ansiToUtf8(outcome.reason).c_str());
}

}  // namespace

ServiceTicker::ServiceTicker(std::filesystem::path historyFile)
    : m_historyFile(std::move(historyFile)) {}

std::optional<ServiceTickReport> ServiceTicker::tick(const Text& pageUrl, const Text& vessel) {
    const VesselFetch fetch = fetchVesselDigest(pageUrl, vessel);
    if (currentStopToken().stop_requested()) {
        return std::nullopt;
    }
    const ServiceTickReport report = judge(fetch);
    HistoryStore store(m_historyFile);
    store.open();
    NewHistoryEvent event{vessel,        HistoryKind::patrol, historyOutcome(report.finding),
                          report.digest, report.reason,       std::nullopt};
    if (fetch.hasBlock) {
        event.block = fetch.block;
    }
    // One notice for each new distinct digest: a schedule that stays changed
    // mails once, each further change again. A notice that failed is tried
    // again at the next tick.
    if (report.finding == PatrolFinding::changed && report.digest != m_notifiedDigest) {
        const MailOutcome mailed = deliverChangeNotice(readStoredMailSettings(), vessel);
        if (currentStopToken().stop_requested()) {
            return std::nullopt;
        }
        record(store, event);
        record(store, {vessel, HistoryKind::notice,
                       mailed.sent() ? HistoryOutcome::sent : HistoryOutcome::notSent,
                       report.digest, mailed.reason, std::nullopt});
        if (mailed.sent()) {
            m_notifiedDigest = report.digest;
        } else {
            sayNoticeFailed(vessel, mailed);
        }
        return report;
    }
    record(store, event);
    return report;
}

}  // namespace navoket
