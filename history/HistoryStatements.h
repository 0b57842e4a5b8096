#pragma once

#include "history/SqliteStatement.h"

struct sqlite3;

namespace navoket {

// The history's statements, compiled once per connection.
struct HistoryStatements {
    SqliteStatement insertBlock;        // ?1 digest, ?2 content; a known digest is kept
    SqliteStatement insertEvent;        // ?1 time … ?6 reason; gives the vessel's sequence
    SqliteStatement digestsUpTo;        // ?1 vessel, ?2 sequence: digests of the events to drop
    SqliteStatement deleteEventsUpTo;   // ?1 vessel, ?2 sequence
    SqliteStatement dropBlockIfUnused;  // ?1 digest
    SqliteStatement dropUnusedBlocks;   // ?1 the baseline's digest
    SqliteStatement allEvents;          // ?1 limit (-1: all), newest first
    SqliteStatement vesselEvents;       // ?1 limit, ?2 vessel
    SqliteStatement blockContent;       // ?1 digest
    SqliteStatement previousDigest;     // ?1 vessel, ?2 id, ?3 digest

    // SQLite's result code; an error here means the file does not hold the
    // history's tables as this program lays them out.
    int prepare(sqlite3* connection);
};

}  // namespace navoket
