#pragma once

#include <cstdint>

#include "platform/Bytes.h"

namespace navoket {

struct HistoryStatements;

// Drops the vessel's events beyond the newest `keep` (the newest has
// sequence number newest), then the blocks that only those events needed,
// except the baseline's. Runs inside the caller's transaction; gives SQLite's
// result code.
int dropOldEvents(HistoryStatements& statements, const Text& vessel, std::int64_t newest,
                  std::int64_t keep, const Text& baselineDigest);

// Drops every block that neither an event nor the baseline needs: after the
// baseline has moved on, its old block may be needed by nothing.
int dropUnusedBlocks(HistoryStatements& statements, const Text& baselineDigest);

}  // namespace navoket
