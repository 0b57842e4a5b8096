#pragma once

#include <filesystem>
#include <optional>

namespace navoket {

// How a history operation ended. A history that cannot be written never
// stops the work it records: callers may note the result and go on.
enum class HistoryStatus {
    ok,
    unavailable,  // cannot be opened or created: no rights, a read-only folder,
                  // not a regular file, or the layout of a newer program
    busy,         // another program held the file longer than the time-out
    full,         // the disk is full
    failed,       // any other input/output error; nothing was half-written
};

struct HistoryResult {
    HistoryStatus status = HistoryStatus::ok;
    // Set when the file turned out to be damaged (not a database, or
    // corrupt): it was moved aside to this path and a fresh history begun.
    // Reported once, by the operation that found the damage.
    std::optional<std::filesystem::path> damagedMovedTo;

    bool ok() const { return status == HistoryStatus::ok; }
};

}  // namespace navoket
