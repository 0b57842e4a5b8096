#pragma once

#include "history/SqliteStatement.h"

namespace navoket {

// One use of a kept statement: leaves it reset and unbound for the next use,
// however this one ends.
class SqliteStatementRun {
public:
    explicit SqliteStatementRun(SqliteStatement& statement) : m_statement(statement) {}
    ~SqliteStatementRun() { m_statement.reset(); }
    SqliteStatementRun(const SqliteStatementRun&) = delete;
    SqliteStatementRun& operator=(const SqliteStatementRun&) = delete;

    SqliteStatement& operator*() const { return m_statement; }
    SqliteStatement* operator->() const { return &m_statement; }

private:
    SqliteStatement& m_statement;
};

}  // namespace navoket
