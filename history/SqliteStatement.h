#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace navoket {

// Owns one prepared statement (sqlite3_stmt*). Results are SQLite's result
// codes: step gives SQLITE_ROW, SQLITE_DONE or an error.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement() { finalize(); }
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    int prepare(sqlite3* connection, std::string_view sql);
    void finalize();
    bool isPrepared() const { return m_handle != nullptr; }

    // Parameters count from 1. Texts and blobs are copied by SQLite only when
    // it needs them after the step (SQLITE_TRANSIENT would copy every time),
    // so the bytes must live until the next reset.
    // Bytes go in as a BLOB (code-page-936 texts, blocks); ASCII words and
    // digits as TEXT, so that the file reads plainly in any SQLite tool. A
    // BLOB never equals a TEXT: one column is always bound the same way.
    void bindBytes(int index, std::string_view bytes);
    void bindText(int index, std::string_view ascii);
    void bindInteger(int index, std::int64_t value);

    int step();
    // Ready for new parameters and a new run; keeps the compiled statement.
    void reset();

    // Columns count from 0; a NULL reads as empty or 0.
    std::string columnBytes(int index) const;
    std::int64_t columnInteger(int index) const;

private:
    sqlite3_stmt* m_handle = nullptr;
};

}  // namespace navoket
