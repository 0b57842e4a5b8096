/*
 * Maps a SQLite result code, plain or extended, to a HistoryStatus and marks not-a-database and
 * corruption as damaged; any code not listed is a plain failure.
 */
#include "history/SqliteOutcome.h"

#include <sqlite3.h>

namespace navoket {

SqliteOutcome sqliteOutcome(int code) {
    // Extended codes carry the primary code in their low byte.
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return {};
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return {HistoryStatus::failed, true};
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {HistoryStatus::busy};
        case SQLITE_FULL:
            return {HistoryStatus::full};
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {HistoryStatus::unavailable};
        default:
            return {HistoryStatus::failed};
    }
}

}  // namespace navoket
