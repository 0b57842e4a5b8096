#pragma once

namespace navoket {

class SqliteConnection;
struct SqliteOutcome;

// Sets the connection up for two programs at once (write-ahead log, busy
// time-out) and makes sure the file holds the history's tables, creating
// them in a fresh file. A file of a newer layout is left alone
// (`unavailable`).
SqliteOutcome prepareHistorySchema(SqliteConnection& connection);

}  // namespace navoket
