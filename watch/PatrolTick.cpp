#include "watch/PatrolTick.h"

#include "mail/ChangeNotice.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

// A failed fetch, or an error page that happens to carry the markers, says
// nothing about the schedule: no notice goes out and the patrol goes on, so
// a passing outage neither mails nor stops it.
PatrolTickOutcome compare(const VesselFetch& fetch) {
    if (!fetch.hasBlock || fetch.fromErrorPage()) {
        return {PatrolFinding::failed,
                fetch.hasBlock ? errorPageReason(fetch.status) : fetch.failure};
    }
    if (fetch.digest == readSetting(SettingKey::baseline)) {
        return {PatrolFinding::same, {}};
    }
    return {PatrolFinding::changed, {}};
}

}  // namespace

PatrolTickOutcome runPatrolTick(const Text& pageUrl, const Text& vesselName,
                                const std::function<void(const PatrolTickOutcome&)>& onChecked) {
    const PatrolTickOutcome outcome = compare(fetchVesselDigest(pageUrl, vesselName));
    if (onChecked) {
        onChecked(outcome);
    }
    if (outcome.finding == PatrolFinding::changed) {
        sendChangeNotice(readStoredMailSettings(), readSetting(SettingKey::vesselName));
    }
    return outcome;
}

}  // namespace navoket
