#pragma once

#include <vector>

#include "history/HistoryEvent.h"
#include "platform/Bytes.h"

namespace navoket {

// The events as a CSV file (RFC 4180: CR LF line ends, fields with a comma,
// quote or line break quoted): UTF-8 with a byte-order mark, so that
// spreadsheet programs show the Chinese texts; a header line, then one line
// per event in the order given.
Bytes historyCsv(const std::vector<HistoryEvent>& events);

}  // namespace navoket
