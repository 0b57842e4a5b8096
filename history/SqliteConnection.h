#pragma once

#include <filesystem>

struct sqlite3;

namespace navoket {

// Owns one SQLite connection (sqlite3*). Results are SQLite's result codes
// (SQLITE_OK and so on); they stay inside the history library.
class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection() { close(); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens an existing file for reading and writing, without following a
    // symbolic link; SQLite's own creation is never asked for (the caller
    // makes the file with the rights it wants).
    int open(const std::filesystem::path& file);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Runs statements that give no rows (schema, pragmas, transactions).
    int execute(const char* sql);
    // The extended result code of the latest failed call.
    int extendedErrorCode() const;

    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

}  // namespace navoket
