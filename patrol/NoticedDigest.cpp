/*
 * Walks a vessel's history from the newest event back to the digest of the last change notice
 * sent, unless a baseline match or a stored baseline came after it.
 */
#include "patrol/NoticedDigest.h"

namespace navoket {
namespace {

bool matchedTheBaseline(const HistoryEvent& event) {
    return (event.kind == HistoryKind::patrol || event.kind == HistoryKind::check) &&
           event.outcome == HistoryOutcome::same;
}

bool storedABaseline(const HistoryEvent& event) {
    return event.kind == HistoryKind::refresh && event.outcome == HistoryOutcome::stored;
}

}  // namespace

std::optional<Text> lastNoticedDigest(const std::vector<HistoryEvent>& newestFirst) {
    for (const HistoryEvent& event : newestFirst) {
        // A match or a new baseline reached before any sent notice settles that notice. Notice
        // events that were notSent are passed over.
        if (matchedTheBaseline(event) || storedABaseline(event)) {
            return std::nullopt;
        }
        if (event.kind == HistoryKind::notice && event.outcome == HistoryOutcome::sent) {
            return event.digest;
        }
    }
    return std::nullopt;
}

}  // namespace navoket
