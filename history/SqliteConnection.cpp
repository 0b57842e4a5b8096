#include "history/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

namespace navoket {
namespace {

// A file chosen by whoever can write the settings folder is still data, not
// code: no writes to the schema by hand, no schema-borne functions.
void harden(sqlite3* handle) {
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_extended_result_codes(handle, 1);
}

}  // namespace

int SqliteConnection::open(const std::filesystem::path& file) {
    close();
    // Each connection is used by one thread at a time; SQLite's own mutexes
    // would only cost time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
    if (code != SQLITE_OK) {
        // A handle comes back even when the open failed; it must be closed.
        sqlite3_close_v2(handle);
        return code;
    }
    harden(handle);
    m_handle = handle;
    return SQLITE_OK;
}

void SqliteConnection::close() {
    // v2: statements the owner still holds keep the connection alive until
    // they are finalized, instead of failing with SQLITE_BUSY.
    sqlite3_close_v2(std::exchange(m_handle, nullptr));
}

int SqliteConnection::execute(const char* sql) {
    if (m_handle == nullptr) {
        return SQLITE_MISUSE;
    }
    return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr);
}

int SqliteConnection::extendedErrorCode() const {
    return m_handle == nullptr ? SQLITE_CANTOPEN : sqlite3_extended_errcode(m_handle);
}

}  // namespace navoket
