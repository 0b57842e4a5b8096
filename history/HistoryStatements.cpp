/*
 * Prepares every statement the history uses on one connection, from a table pairing member
 * pointers with SQL text. Callers later bind the numbered parameters shown here. insertEvent
 * returns the new sequence, which the caller can pass to dropOldEvents as newest.
 */
#include "history/HistoryStatements.h"

#include <sqlite3.h>

#include <utility>

namespace navoket {
namespace {

const char* const eventColumns = "id, time, vessel, kind, outcome, digest, reason";

}  // namespace

int HistoryStatements::prepare(sqlite3* connection) {
    // Both event listings share this column list, so their rows read back in the same column
    // order.
    const std::string select = std::string("SELECT ") + eventColumns + " FROM events ";
    // vesselEvents binds the limit as ?1 and the vessel as ?2. previousDigest finds the latest
    // digest before a given id that differs from ?3 and whose block is still stored.
    const std::pair<SqliteStatement*, std::string> statements[] = {
        {&insertBlock, "INSERT OR IGNORE INTO blocks (digest, content) VALUES (?1, ?2)"},
        // The vessel's newest sequence number is one step down its index.
        {&insertEvent,
         "INSERT INTO events (time, vessel, sequence, kind, outcome, digest, reason) "
         "VALUES (?1, ?2, (SELECT coalesce(max(sequence), 0) + 1 FROM events WHERE vessel = ?2), "
         "?3, ?4, ?5, ?6) RETURNING sequence"},
        {&digestsUpTo, "SELECT DISTINCT digest FROM events WHERE vessel = ?1 AND sequence <= ?2"},
        {&deleteEventsUpTo, "DELETE FROM events WHERE vessel = ?1 AND sequence <= ?2"},
        {&dropBlockIfUnused,
         "DELETE FROM blocks WHERE digest = ?1 "
         "AND NOT EXISTS (SELECT 1 FROM events WHERE digest = ?1)"},
        {&dropUnusedBlocks,
         "DELETE FROM blocks WHERE digest <> ?1 "
         "AND NOT EXISTS (SELECT 1 FROM events WHERE events.digest = blocks.digest)"},
        {&allEvents, select + "ORDER BY id DESC LIMIT ?1"},
        {&vesselEvents, select + "WHERE vessel = ?2 ORDER BY sequence DESC LIMIT ?1"},
        {&blockContent, "SELECT content FROM blocks WHERE digest = ?1"},
        {&previousDigest,
         "SELECT digest FROM events WHERE vessel = ?1 AND id < ?2 AND digest <> ?3 "
         "AND EXISTS (SELECT 1 FROM blocks WHERE blocks.digest = events.digest) "
         "ORDER BY sequence DESC LIMIT 1"},
    };
    // Stops at the first statement that fails to prepare and returns its code; the statements
    // after it are left unprepared.
    for (const auto& [statement, sql] : statements) {
        if (const int code = statement->prepare(connection, sql); code != SQLITE_OK) {
            return code;
        }
    }
    return SQLITE_OK;
}

}  // namespace navoket
