#pragma once

namespace navoket {

class SqliteConnection;

// One write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting
// out the busy time-out), so two writers never deadlock on a lock upgrade.
// Rolled back unless committed, so an event is stored whole or not at all.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // SQLite's result code of BEGIN.
    int begun() const { return m_begun; }
    int commit();

private:
    SqliteConnection& m_connection;
    int m_begun;
    bool m_open;
};

}  // namespace navoket
