#pragma once

#include <ctime>
#include <string>

#include "platform/Bytes.h"
#include "watch/PatrolTick.h"

namespace navoket {

// The line that navoket-patrol prints for one check, in UTF-8 for the
// terminal and the journal, its fields separated by tabs: the local time in
// ISO 8601 with its offset, the vessel, "same", "changed" or "failed", and
// the first 8 digits of the digest or, for a failed check, the reason.
// Texts come in code page 936; line breaks in them become spaces.
std::string tickLine(std::time_t when, const Text& vessel, PatrolFinding finding,
                     const Text& digestOrReason);

}  // namespace navoket
