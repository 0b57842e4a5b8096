#pragma once

#include "history/HistoryResult.h"

namespace navoket {

// A SQLite result code in the history's own terms.
struct SqliteOutcome {
    HistoryStatus status = HistoryStatus::ok;
    // Not a database, or a corrupt one: the file is to be moved aside.
    bool damaged = false;

    bool ok() const { return status == HistoryStatus::ok && !damaged; }
};

SqliteOutcome sqliteOutcome(int code);

}  // namespace navoket
