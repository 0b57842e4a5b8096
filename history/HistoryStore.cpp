/*
 * Keeps one SQLite connection and its compiled statements for the history file, and turns every
 * SQLite failure into a HistoryStatus. open goes through connect, which prepares the file, notes
 * its identity, opens it, lays out the schema and compiles the statements, in that order. When a
 * result reports damage, startAfresh moves the file aside by the identity noted before opening and
 * connects again. After that, record retries its write once and events drops what it read. On a
 * closed store, record and events answer unavailable, and block and previousDifferentDigest give
 * nothing.
 */
#include "history/HistoryStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "history/HistoryRetention.h"
#include "history/HistorySchema.h"
#include "history/HistoryStatements.h"
#include "history/HistoryTime.h"
#include "history/SqliteOutcome.h"
#include "history/SqliteStatementRun.h"
#include "history/SqliteTransaction.h"
#include "platform/Clock.h"
#include "platform/Md5.h"

namespace navoket {
namespace {

// A result that carries only a status; its other fields keep their defaults.
HistoryResult resultOf(HistoryStatus status) {
    HistoryResult result;
    result.status = status;
    return result;
}

// Runs a statement that gives no rows; SQLITE_DONE counts as success, and any other code goes
// through sqliteOutcome.
SqliteOutcome stepToEnd(SqliteStatement& statement) {
    const int code = statement.step();
    return sqliteOutcome(code == SQLITE_DONE ? SQLITE_OK : code);
}

// A row of allEvents or vesselEvents; nothing for a kind or outcome this
// program does not know.
std::optional<HistoryEvent> eventOfRow(const SqliteStatement& row) {
    // Columns 3 and 4 hold the kind and outcome names; a row with either one unknown is skipped by
    // readEvents instead of failing the whole read.
    const auto kind = historyKindNamed(row.columnBytes(3));
    const auto outcome = historyOutcomeNamed(row.columnBytes(4));
    if (!kind || !outcome) {
        return std::nullopt;
    }
    return HistoryEvent{
        row.columnInteger(0), row.columnBytes(1), row.columnBytes(2), *kind, *outcome,
        row.columnBytes(5),   row.columnBytes(6)};
}

}  // namespace

HistoryStore::HistoryStore(std::filesystem::path file, HistoryLimits limits)
    : m_file(std::move(file)), m_limits(limits) {}

HistoryStore::~HistoryStore() {
    disconnect();
}

void HistoryStore::disconnect() {
    // Statements are finalized before the connection closes. The identity is cleared too, so a
    // stale one never names a file this store no longer has open.
    m_statements.reset();
    m_connection.close();
    m_identity.reset();
}

SqliteOutcome HistoryStore::connect() {
    disconnect();
    // prepareHistoryFile runs first so that the file exists, with its rights, before
    // SqliteConnection::open, which never creates one.
    if (const HistoryStatus prepared = prepareHistoryFile(m_file); prepared != HistoryStatus::ok) {
        return {prepared};
    }
    // Taken before opening so that, if the open, the schema or the statements report damage,
    // startAfresh still knows which file to move.
    m_identity = historyFileIdentity(m_file);
    SqliteOutcome outcome = sqliteOutcome(m_connection.open(m_file));
    if (outcome.ok()) {
        outcome = prepareHistorySchema(m_connection);
    }
    if (outcome.ok()) {
        m_statements = std::make_unique<HistoryStatements>();
        const int code = m_statements->prepare(m_connection.handle());
        // Tables of another layout under our name: not a history of ours.
        outcome =
            code == SQLITE_ERROR ? SqliteOutcome{HistoryStatus::failed, true} : sqliteOutcome(code);
    }
    if (!outcome.ok()) {
        // A failed connect leaves the store closed but keeps the identity for startAfresh.
        const auto identity = m_identity;
        disconnect();
        m_identity = identity;
    }
    return outcome;
}

// The damaged file goes aside (unless another program has already done so)
// and a fresh one takes its place.
HistoryResult HistoryStore::startAfresh() {
    // Read before disconnect, which clears it; with no identity nothing is moved and only a
    // reconnect is tried.
    const auto damaged = m_identity;
    disconnect();
    HistoryResult result;
    if (damaged) {
        result.damagedMovedTo = moveDamagedHistoryFile(m_file, *damaged);
    }
    const SqliteOutcome fresh = connect();
    // Still damaged: the file could not be moved (a read-only folder).
    result.status = fresh.damaged ? HistoryStatus::unavailable : fresh.status;
    return result;
}

HistoryResult HistoryStore::open() {
    const SqliteOutcome outcome = connect();
    if (outcome.damaged) {
        return startAfresh();
    }
    return resultOf(outcome.status);
}

SqliteOutcome HistoryStore::write(const NewHistoryEvent& event, const Text& baselineDigest) {
    const bool keepBlock = event.block && event.block->size() <= m_limits.largestBlock;
    // A caller's digest is used as given. With a block and no digest, the MD5 hex of the block is
    // used, and it is written on the event even when the block is too large to keep, e.g. a 3 MiB
    // block against the default 2 MiB limit.
    const Text digest = event.block && event.digest.empty() ? md5Hex(*event.block) : event.digest;
    const Text time = historyTimeText(currentLocalTime());
    SqliteTransaction transaction(m_connection);
    // Every return before the commit leaves the transaction to its destructor, which rolls it
    // back, so no half-written event remains.
    if (transaction.begun() != SQLITE_OK) {
        return sqliteOutcome(transaction.begun());
    }
    // The block row goes in before the event that names it by digest.
    if (keepBlock && !digest.empty()) {
        const SqliteStatementRun insert(m_statements->insertBlock);
        insert->bindText(1, digest);
        insert->bindBytes(2, *event.block);
        if (const SqliteOutcome outcome = stepToEnd(*insert); !outcome.ok()) {
            return outcome;
        }
    }
    std::int64_t sequence = 0;
    {
        const SqliteStatementRun insert(m_statements->insertEvent);
        insert->bindText(1, time);
        insert->bindBytes(2, event.vessel);
        insert->bindText(3, historyKindName(event.kind));
        insert->bindText(4, historyOutcomeName(event.outcome));
        insert->bindText(5, digest);
        insert->bindBytes(6, event.reason);
        // insertEvent gives one row carrying the vessel's new sequence; no row means the insert
        // failed.
        const int code = insert->step();
        if (code != SQLITE_ROW) {
            return sqliteOutcome(code);
        }
        sequence = insert->columnInteger(0);
        // Stepped again so that the statement finishes before the next one runs in this
        // transaction.
        if (const SqliteOutcome outcome = stepToEnd(*insert); !outcome.ok()) {
            return outcome;
        }
    }
    // Trimming runs inside the same transaction, with the new sequence and the per-vessel limit,
    // so a rollback undoes it together with the insert.
    int code = dropOldEvents(*m_statements, event.vessel, sequence, m_limits.eventsPerVessel,
                             baselineDigest);
    // A new baseline may leave the old baseline's block needed by nothing.
    if (code == SQLITE_OK && event.kind == HistoryKind::refresh &&
        event.outcome == HistoryOutcome::stored) {
        code = dropUnusedBlocks(*m_statements, baselineDigest);
    }
    // The commit runs only when every step succeeded; otherwise the failing code is mapped and the
    // transaction rolls back as it leaves scope.
    return sqliteOutcome(code == SQLITE_OK ? transaction.commit() : code);
}

HistoryResult HistoryStore::record(const NewHistoryEvent& event, const Text& baselineDigest) {
    if (!isOpen()) {
        return resultOf(HistoryStatus::unavailable);
    }
    const SqliteOutcome outcome = write(event, baselineDigest);
    // Only damage leads to a retry; busy, full and other failures go straight to the caller.
    if (!outcome.damaged) {
        return resultOf(outcome.status);
    }
    // One retry on a fresh file; damage a second time is reported as failed and not retried.
    HistoryResult result = startAfresh();
    if (result.ok()) {
        const SqliteOutcome again = write(event, baselineDigest);
        result.status = again.damaged ? HistoryStatus::failed : again.status;
    }
    return result;
}

SqliteOutcome HistoryStore::readEvents(const std::optional<Text>& vessel, std::int64_t limit,
                                       std::vector<HistoryEvent>& events) {
    // The vessel filter chooses the statement, and its second parameter is bound only in that
    // case.
    SqliteStatement& statement = vessel ? m_statements->vesselEvents : m_statements->allEvents;
    const SqliteStatementRun select(statement);
    select->bindInteger(1, limit);
    if (vessel) {
        select->bindBytes(2, *vessel);
    }
    int code = SQLITE_ROW;
    // Rows are collected until the step stops giving rows; SQLITE_DONE means the read ended
    // normally.
    while ((code = select->step()) == SQLITE_ROW) {
        if (auto event = eventOfRow(*select)) {
            events.push_back(std::move(*event));
        }
    }
    return sqliteOutcome(code == SQLITE_DONE ? SQLITE_OK : code);
}

HistoryEvents HistoryStore::events(const std::optional<Text>& vessel,
                                   std::optional<std::int64_t> limit) {
    HistoryEvents found;
    if (!isOpen()) {
        found.result.status = HistoryStatus::unavailable;
        return found;
    }
    // SQLite reads a negative LIMIT as none.
    const std::int64_t rows = limit ? std::max<std::int64_t>(*limit, 0) : -1;
    // A given negative limit is clamped to 0 rows, e.g. -5 gives none; only a missing limit passes
    // -1 and so reads all.
    const SqliteOutcome outcome = readEvents(vessel, rows, found.events);
    if (outcome.damaged) {
        // What was read of a corrupt file is not to be trusted; the fresh
        // history has nothing yet.
        found.events.clear();
        found.result = startAfresh();
        return found;
    }
    found.result.status = outcome.status;
    return found;
}

std::optional<Text> HistoryStore::block(const Text& digest) {
    if (!isOpen()) {
        return std::nullopt;
    }
    const SqliteStatementRun select(m_statements->blockContent);
    select->bindText(1, digest);
    // No row, whether the digest is unknown or the step failed, gives nothing; damage here does
    // not start afresh.
    if (select->step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return select->columnBytes(0);
}

std::optional<Text> HistoryStore::previousDifferentDigest(const HistoryEvent& event) {
    if (!isOpen()) {
        return std::nullopt;
    }
    const SqliteStatementRun select(m_statements->previousDigest);
    select->bindBytes(1, event.vessel);
    select->bindInteger(2, event.id);
    select->bindText(3, event.digest);
    // Nothing when no such earlier block exists or the step fails.
    if (select->step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return select->columnBytes(0);
}

}  // namespace navoket
