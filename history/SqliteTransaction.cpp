#include "history/SqliteTransaction.h"

#include <sqlite3.h>

#include "history/SqliteConnection.h"

namespace navoket {

SqliteTransaction::SqliteTransaction(SqliteConnection& connection)
    : m_connection(connection),
      m_begun(connection.execute("BEGIN IMMEDIATE")),
      m_open(m_begun == SQLITE_OK) {}

SqliteTransaction::~SqliteTransaction() {
    // After some errors (a full disk among them) SQLite has already rolled
    // back by itself; then there is nothing left to undo.
    if (m_open && sqlite3_get_autocommit(m_connection.handle()) == 0) {
        m_connection.execute("ROLLBACK");
    }
}

int SqliteTransaction::commit() {
    const int code = m_connection.execute("COMMIT");
    // A failed COMMIT (SQLITE_BUSY) leaves the transaction open; the
    // destructor rolls it back.
    if (code == SQLITE_OK) {
        m_open = false;
    }
    return code;
}

}  // namespace navoket
