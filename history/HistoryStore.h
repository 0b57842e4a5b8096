#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "history/HistoryEvent.h"
#include "history/HistoryFile.h"
#include "history/HistoryResult.h"
#include "history/SqliteConnection.h"
#include "platform/Bytes.h"

namespace navoket {

struct HistoryStatements;
struct SqliteOutcome;

struct HistoryLimits {
    // Events kept per vessel; older ones are dropped as new ones come.
    std::int64_t eventsPerVessel = 5000;
    // A larger block is not kept (its event is): a schedule block is some
    // tens of KiB, and the history stays small.
    std::size_t largestBlock = 2 * 1024 * 1024;
};

struct HistoryEvents {
    HistoryResult result;
    std::vector<HistoryEvent> events;  // newest first
};

// The history file: events of checks, refreshes, patrol ticks and mails, and
// the blocks they saw, one copy per distinct digest. Several stores (windows,
// a second program) may use one file at once; one store is used by one
// thread at a time. Keep a store open while events come: opening costs more
// than recording (the last store to close also folds the log into the file).
// Nothing here throws.
class HistoryStore {
public:
    explicit HistoryStore(std::filesystem::path file, HistoryLimits limits = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens the file, creating it (private to the user) when missing. A file
    // that is no database, or a corrupt one, is moved aside and a fresh
    // history begun; the result tells where the old one went.
    HistoryResult open();
    bool isOpen() const { return m_connection.isOpen(); }

    // Records one event, its block included, as one transaction: stored whole
    // or not at all. Blocks needed by no kept event are dropped, except the
    // block of baselineDigest (the caller's baseline, which lives elsewhere).
    HistoryResult record(const NewHistoryEvent& event, const Text& baselineDigest);

    // Newest first; all vessels when vessel is left out, all events when limit is.
    HistoryEvents events(const std::optional<Text>& vessel = std::nullopt,
                         std::optional<std::int64_t> limit = std::nullopt);

    // The stored block of that digest.
    std::optional<Text> block(const Text& digest);

    // The digest of the latest earlier event of the same vessel whose block is
    // stored and differs from this event's: the "before" of its block.
    std::optional<Text> previousDifferentDigest(const HistoryEvent& event);

private:
    SqliteOutcome connect();
    void disconnect();
    HistoryResult startAfresh();
    SqliteOutcome write(const NewHistoryEvent& event, const Text& baselineDigest);
    SqliteOutcome readEvents(const std::optional<Text>& vessel, std::int64_t limit,
                             std::vector<HistoryEvent>& events);

    std::filesystem::path m_file;
    HistoryLimits m_limits;
    std::optional<HistoryFileIdentity> m_identity;
    SqliteConnection m_connection;
    // Declared after the connection: finalized before it closes.
    std::unique_ptr<HistoryStatements> m_statements;
};

}  // namespace navoket
