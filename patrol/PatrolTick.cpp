#include "patrol/PatrolTick.h"

#include "settings/Settings.h"
#include "watch/VesselDigest.h"

namespace navoket {

// A failed fetch, or an error page that happens to carry the markers, says
// nothing about the schedule: it is neither a change nor sameness, so a
// passing outage neither mails a notice nor stops the patrol.
PatrolCheck checkPatrolledVessel(const Text& pageUrl, const Text& vesselName) {
    const VesselFetch fetch = fetchVesselDigest(pageUrl, vesselName);
    PatrolCheck check;
    if (!fetch.hasBlock || fetch.fromErrorPage()) {
        check.failure = fetch.hasBlock ? errorPageReason(fetch.status) : fetch.failure;
        return check;
    }
    check.baseline = readSetting(SettingKey::baseline);
    check.finding = fetch.digest == check.baseline ? PatrolFinding::same : PatrolFinding::changed;
    check.digest = fetch.digest;
    check.block = fetch.block;
    return check;
}

}  // namespace navoket
