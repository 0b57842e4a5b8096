#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "history/HistoryEvent.h"
#include "platform/Bytes.h"

namespace navoket {

// Records an event in the history file of the settings folder (historyFilePath()), its block
// stored once per digest. Never fails the caller and never touches the baseline: a history that
// cannot be written loses the event, nothing else. Thread-safe; keeps one store open per process
// and reopens it when the settings folder (drive root) changes.
void recordHistoryEvent(const NewHistoryEvent& event);

// The stored block of a digest (e.g. the baseline's, as the "before" of a change).
std::optional<Text> historyBlock(const Text& digest);

// The newest events of a vessel, newest first; none when the history cannot
// be read.
std::vector<HistoryEvent> recentHistoryEvents(const Text& vessel, std::int64_t limit);

// Closes the process's store (tests, program end). The next use opens it
// afresh, and a damaged file found then is told again.
void closeHistoryRecorder();

}  // namespace navoket
