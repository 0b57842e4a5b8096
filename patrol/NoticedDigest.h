#pragma once

#include <optional>
#include <vector>

#include "history/HistoryEvent.h"
#include "platform/Bytes.h"

namespace navoket {

// The digest whose change notice went out last, as a vessel's history tells
// it (newest event first); nothing when the schedule matched the baseline
// again or a new baseline was stored after that notice. A patrol that starts
// anew knows from it which change it has already mailed.
std::optional<Text> lastNoticedDigest(const std::vector<HistoryEvent>& newestFirst);

}  // namespace navoket
