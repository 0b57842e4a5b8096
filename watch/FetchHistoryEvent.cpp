/*
 * Turns one fetch into a history event, keeping the fetched block unless an error page made the
 * event unsuccessful.
 */
#include "watch/FetchHistoryEvent.h"

namespace navoket {

NewHistoryEvent fetchHistoryEvent(const Text& vessel, HistoryKind kind, HistoryOutcome outcome,
                                  const VesselFetch& fetch, const Text& reason) {
    // The digest and block start empty and the reason unset, so a fetch without a block records
    // neither.
    NewHistoryEvent event{vessel, kind, outcome, {}, {}, std::nullopt};
    const bool unsuccessful =
        outcome == HistoryOutcome::failed || outcome == HistoryOutcome::refused;
    if (fetch.hasBlock && !(unsuccessful && fetch.fromErrorPage())) {
        event.digest = fetch.digest;
        event.block = fetch.block;
    }
    if (unsuccessful) {
        event.reason = !reason.empty()         ? reason
                       : fetch.fromErrorPage() ? errorPageReason(fetch.status)
                                               : fetch.failure;
    }
    return event;
}

}  // namespace navoket
