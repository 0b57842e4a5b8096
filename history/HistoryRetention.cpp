/*
 * Prunes a vessel's history in steps that must run in this order. First it collects the distinct
 * digests of the events about to go, then it deletes those events. Last, it deletes each collected
 * block that no remaining event refers to. The digests must be read before the delete, since
 * afterwards nothing records which blocks the dropped events used.
 */
#include "history/HistoryRetention.h"

#include <sqlite3.h>

#include <vector>

#include "history/HistoryStatements.h"
#include "history/SqliteStatementRun.h"

namespace navoket {
namespace {

int digestsOfDropped(HistoryStatements& statements, const Text& vessel, std::int64_t upTo,
                     std::vector<Text>& digests) {
    const SqliteStatementRun select(statements.digestsUpTo);
    select->bindBytes(1, vessel);
    select->bindInteger(2, upTo);
    int code = SQLITE_ROW;
    while ((code = select->step()) == SQLITE_ROW) {
        digests.push_back(select->columnBytes(0));
    }
    // The loop ends on DONE after the last row; any other code is an error and is passed back
    // unchanged.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int dropBlockIfUnused(HistoryStatements& statements, const Text& digest) {
    const SqliteStatementRun drop(statements.dropBlockIfUnused);
    drop->bindText(1, digest);
    const int code = drop->step();
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace

int dropOldEvents(HistoryStatements& statements, const Text& vessel, std::int64_t newest,
                  std::int64_t keep, const Text& baselineDigest) {
    // Example: newest 5003 and keep 5000 give upTo 3, dropping sequences 1 to 3. Newest 4000 gives
    // a negative upTo, so nothing runs.
    const std::int64_t upTo = newest - keep;
    if (upTo <= 0) {
        return SQLITE_OK;
    }
    std::vector<Text> digests;
    if (const int code = digestsOfDropped(statements, vessel, upTo, digests); code != SQLITE_OK) {
        return code;
    }
    {
        const SqliteStatementRun drop(statements.deleteEventsUpTo);
        drop->bindBytes(1, vessel);
        drop->bindInteger(2, upTo);
        if (const int code = drop->step(); code != SQLITE_DONE) {
            return code;
        }
    }
    for (const Text& digest : digests) {
        // An empty digest marks an event without a block, and the baseline's block must stay even
        // when no event uses it.
        if (digest.empty() || digest == baselineDigest) {
            continue;
        }
        if (const int code = dropBlockIfUnused(statements, digest); code != SQLITE_OK) {
            return code;
        }
    }
    return SQLITE_OK;
}

int dropUnusedBlocks(HistoryStatements& statements, const Text& baselineDigest) {
    const SqliteStatementRun drop(statements.dropUnusedBlocks);
    // The baseline's digest is bound as ?1, so its block is excluded from the sweep.
    drop->bindText(1, baselineDigest);
    const int code = drop->step();
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace navoket
