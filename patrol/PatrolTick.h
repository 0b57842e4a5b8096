#pragma once

#include "platform/Bytes.h"

namespace navoket {

// What one patrol check found.
enum class PatrolFinding {
    failed,   // no usable block: no reply, no schedule in it, or an error page
    same,     // the digest equals the stored baseline
    changed,  // the digest differs from the stored baseline
};

struct PatrolCheck {
    PatrolFinding finding = PatrolFinding::failed;
    Text failure;   // failed: why, for the user
    Text digest;    // same and changed: the fetched block's digest
    Text block;     // same and changed: the fetched block
    Text baseline;  // the stored baseline compared with
};

// The check of a patrol tick: fetches the digest for the vessel name from
// the schedule page at pageUrl and compares it byte for byte with the stored
// baseline ("Ship"/"Data", read once the reply is in). Never writes the
// settings file; runs on any thread, and its waits watch the thread's stop
// token.
PatrolCheck checkPatrolledVessel(const Text& pageUrl, const Text& vesselName);

}  // namespace navoket
