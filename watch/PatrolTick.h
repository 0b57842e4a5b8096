#pragma once

#include <functional>

#include "platform/Bytes.h"

namespace navoket {

// What one patrol tick found.
enum class PatrolFinding {
    failed,   // no usable block: no reply, no schedule in it, or an error page
    same,     // the digest equals the stored baseline
    changed,  // the digest differs; the change notice has been mailed
};

struct PatrolTickOutcome {
    PatrolFinding finding = PatrolFinding::failed;
    Text failure;  // failed: why, for the user
};

// One tick of the patrol, without a window: fetches the digest for the
// vessel name from the schedule page at pageUrl and compares it byte for byte
// with the stored baseline ("Ship"/"Data", read once the reply is in). A
// change mails the change notice for the stored vessel ("Ship"/"Name") with
// the stored mail settings; its outcome is not looked at. onChecked, when
// given, hears the finding before the notice goes out. Never writes the
// settings file; runs on any thread, and its waits watch the thread's stop
// token.
PatrolTickOutcome runPatrolTick(const Text& pageUrl, const Text& vesselName,
                                const std::function<void(const PatrolTickOutcome&)>& onChecked);

}  // namespace navoket
