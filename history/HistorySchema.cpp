#include "history/HistorySchema.h"

#include <sqlite3.h>

#include <string>

#include "history/SqliteConnection.h"
#include "history/SqliteOutcome.h"
#include "history/SqliteStatement.h"
#include "history/SqliteTransaction.h"

namespace navoket {
namespace {

constexpr int layoutVersion = 1;
// How long a write waits for another program's write to end.
constexpr int busyTimeoutMilliseconds = 2000;

// Events refer to blocks by digest; a block is kept while an event or the
// baseline needs it. An event's sequence counts the events of its vessel, so
// that the ones beyond the newest few thousand are found by one index range.
// Vessel names, reasons and blocks are code-page-936 bytes.
const char* const createTables = R"sql(
CREATE TABLE IF NOT EXISTS blocks (
    digest TEXT PRIMARY KEY,
    content BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY,
    time TEXT NOT NULL,
    vessel BLOB NOT NULL,
    sequence INTEGER NOT NULL,
    kind TEXT NOT NULL,
    outcome TEXT NOT NULL,
    digest TEXT NOT NULL,
    reason BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS eventsByVessel ON events (vessel, sequence);
CREATE INDEX IF NOT EXISTS eventsByDigest ON events (digest);
PRAGMA user_version = 1;
)sql";

// One value of a pragma that answers with a row.
struct PragmaValue {
    int code = SQLITE_OK;
    std::string value;
};

PragmaValue readPragma(SqliteConnection& connection, const char* sql) {
    SqliteStatement statement;
    PragmaValue result;
    result.code = statement.prepare(connection.handle(), sql);
    if (result.code != SQLITE_OK) {
        return result;
    }
    result.code = statement.step();
    if (result.code == SQLITE_ROW) {
        result.value = statement.columnBytes(0);
        result.code = SQLITE_OK;
    }
    return result;
}

SqliteOutcome createTablesOnce(SqliteConnection& connection) {
    SqliteTransaction transaction(connection);
    if (transaction.begun() != SQLITE_OK) {
        return sqliteOutcome(transaction.begun());
    }
    // Another program may have created them while this one waited.
    const PragmaValue version = readPragma(connection, "PRAGMA user_version");
    if (version.code != SQLITE_OK) {
        return sqliteOutcome(version.code);
    }
    if (version.value == "0") {
        if (const int code = connection.execute(createTables); code != SQLITE_OK) {
            return sqliteOutcome(code);
        }
    }
    return sqliteOutcome(transaction.commit());
}

}  // namespace

SqliteOutcome prepareHistorySchema(SqliteConnection& connection) {
    sqlite3_busy_timeout(connection.handle(), busyTimeoutMilliseconds);
    // The first read of the file: a file that is no database fails here, and
    // a newer program's file is left as it is, before anything is written.
    const PragmaValue version = readPragma(connection, "PRAGMA user_version");
    if (version.code != SQLITE_OK) {
        return sqliteOutcome(version.code);
    }
    if (version.value != "0" && version.value != std::to_string(layoutVersion)) {
        return {HistoryStatus::unavailable};
    }
    const PragmaValue journal = readPragma(connection, "PRAGMA journal_mode = WAL");
    if (journal.code != SQLITE_OK) {
        return sqliteOutcome(journal.code);
    }
    // Without the log (a folder where it cannot be made) readers and writers
    // would block each other; such a folder cannot take the history either.
    if (journal.value != "wal") {
        return {HistoryStatus::unavailable};
    }
    // In the log's mode NORMAL loses no consistency, only, after a power cut,
    // the latest events; it saves a disk flush per event. The log is cut back
    // after each checkpoint so that it does not keep its largest size.
    const int tuned =
        connection.execute("PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 4194304");
    if (tuned != SQLITE_OK) {
        return sqliteOutcome(tuned);
    }
    return version.value == "0" ? createTablesOnce(connection) : SqliteOutcome{};
}

}  // namespace navoket
