#pragma once

#include <ctime>
#include <string>

#include "patrol/PatrolTick.h"
#include "platform/Bytes.h"

namespace navoket {

// The line that navoket-patrol prints for one check, in UTF-8 for the
// terminal and the journal, its fields separated by tabs: the local time in
// ISO 8601 with its offset, the vessel (code page 936 here), "same",
// "changed" or "failed", and the detail (UTF-8 here). Tabs and line breaks
// inside a field become spaces.
std::string tickLine(std::time_t when, const Text& vessel, PatrolFinding finding,
                     const std::string& detail);

// The detail of a check: the first 8 digits of the digest, or for a failed
// check the reason (code page 936).
std::string tickDetail(PatrolFinding finding, const Text& digest, const Text& reason);

}  // namespace navoket
