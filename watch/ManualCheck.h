#pragma once

#include "platform/Bytes.h"
#include "watch/VesselDigest.h"

namespace navoket {

// What a manual check told the user.
enum class CheckOutcome {
    changed,  // the digest differs from the stored baseline
    same,     // the digest equals the stored baseline
    failed,   // no block was fetched: neither change nor sameness is claimed
};

// "确认" once the fetch for the name exactly as typed is in: compares its
// digest with "Ship"/"Data" byte for byte and says the verdict in a message
// box. Never writes the settings file.
CheckOutcome tellCheckVerdict(const VesselFetch& fetch);

// The whole check on the calling thread: fetch, then verdict.
CheckOutcome checkVessel(const Text& pageUrl, const Text& vesselName);

// What a baseline refresh did to "Ship"/"Data".
enum class RefreshOutcome {
    stored,            // the new digest replaced the baseline (no message box)
    failed,            // no block, or the settings file refused the write;
                       // baseline untouched, user told
    refusedErrorPage,  // the block came from an error page (status >= 400);
                       // baseline untouched, user told
};

// "刷新缓存" / "刷新存储缓存" once the fetch for the stored vessel name
// ("Ship"/"Name") is in: makes its digest the new baseline.
RefreshOutcome storeRefreshedBaseline(const VesselFetch& fetch);

// The whole refresh on the calling thread: the stored name, fetched, stored.
RefreshOutcome refreshBaseline(const Text& pageUrl);

}  // namespace navoket
