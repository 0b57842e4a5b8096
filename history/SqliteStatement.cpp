/*
 * Wraps one compiled SQLite statement and finalizes it when it is replaced, moved over or
 * destroyed. A statement is prepared once; each use then binds parameters, steps, reads columns
 * and resets, and SqliteStatementRun does the reset when a use ends.
 */
#include "history/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace navoket {

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)) {}

// Finalizes its own statement first so that it is not lost when the moved-in handle replaces it; a
// self-move changes nothing.
SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        finalize();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

int SqliteStatement::prepare(sqlite3* connection, std::string_view sql) {
    // Preparing again replaces the old statement. With no connection the handle stays null, and
    // step later answers SQLITE_MISUSE.
    finalize();
    if (connection == nullptr) {
        return SQLITE_MISUSE;
    }
    // Kept for the whole life of the store: tell SQLite it is no one-off.
    return sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &m_handle, nullptr);
}

void SqliteStatement::finalize() {
    sqlite3_finalize(std::exchange(m_handle, nullptr));
}

void SqliteStatement::bindBytes(int index, std::string_view bytes) {
    // A zero-length value is still a value, not NULL: give SQLite a pointer.
    sqlite3_bind_blob64(m_handle, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                        SQLITE_STATIC);
}

void SqliteStatement::bindText(int index, std::string_view ascii) {
    sqlite3_bind_text64(m_handle, index, ascii.empty() ? "" : ascii.data(), ascii.size(),
                        SQLITE_STATIC, SQLITE_UTF8);
}

void SqliteStatement::bindInteger(int index, std::int64_t value) {
    sqlite3_bind_int64(m_handle, index, value);
}

int SqliteStatement::step() {
    return m_handle == nullptr ? SQLITE_MISUSE : sqlite3_step(m_handle);
}

void SqliteStatement::reset() {
    sqlite3_reset(m_handle);
    // Without clearing, the last run's parameters would stay bound, pointing at bytes that may no
    // longer exist.
    sqlite3_clear_bindings(m_handle);
}

std::string SqliteStatement::columnBytes(int index) const {
    // The blob is read before its size, as SQLite asks; a NULL or zero-length value gives an empty
    // string.
    const void* bytes = sqlite3_column_blob(m_handle, index);
    const int size = sqlite3_column_bytes(m_handle, index);
    if (bytes == nullptr || size <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::int64_t SqliteStatement::columnInteger(int index) const {
    return sqlite3_column_int64(m_handle, index);
}

}  // namespace navoket
