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

// What a check found, worked out where the fetch ran: it reads the settings
// file and the history, which the window thread need not wait for.
struct CheckVerdict {
    CheckOutcome outcome = CheckOutcome::failed;
    Text details;  // a change: what changed, the box's detailed text
};

// "确认" once the fetch for the name exactly as typed is in: compares its
// digest with "Ship"/"Data", read now, byte for byte; a change comes with the
// rows that changed from the baseline's block as the history keeps it.
CheckVerdict judgeCheck(const VesselFetch& fetch);

// Says the verdict in a message box.
void tellCheckVerdict(const VesselFetch& fetch, const CheckVerdict& verdict);

// Records the check, as told, in the history.
void recordCheck(const Text& vesselName, const VesselFetch& fetch, CheckOutcome outcome);

// The whole check on the calling thread: fetch, verdict told, check recorded.
// Never writes the settings file.
CheckOutcome checkVessel(const Text& pageUrl, const Text& vesselName);

// What a baseline refresh did to "Ship"/"Data".
enum class RefreshOutcome {
    stored,            // the new digest replaced the baseline (no message box)
    failed,            // no block, or the settings file refused the write;
                       // baseline untouched, user told
    refusedErrorPage,  // the block came from an error page (status >= 400);
                       // baseline untouched, user told
};

struct RefreshResult {
    RefreshOutcome outcome = RefreshOutcome::failed;
    Text reason;  // not stored: why, for the user
};

// "刷新缓存" / "刷新存储缓存" once the fetch for the stored vessel name
// ("Ship"/"Name") is in: makes its digest the new baseline when it is the
// digest of a real block. Shows nothing.
RefreshResult storeBaseline(const VesselFetch& fetch);

// Tells a refresh that stored nothing; a stored one says nothing.
void tellRefreshResult(const RefreshResult& result);

// Records the refresh in the history, the fetched block with it: from the
// first refresh on, the baseline's block is known.
void recordRefresh(const Text& vesselName, const VesselFetch& fetch, const RefreshResult& result);

// The whole refresh on the calling thread: the stored name, fetched, stored,
// told, recorded.
RefreshOutcome refreshBaseline(const Text& pageUrl);

}  // namespace navoket
