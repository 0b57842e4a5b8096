#pragma once

#include "history/HistoryEvent.h"
#include "platform/Bytes.h"
#include "watch/VesselDigest.h"

namespace navoket {

// The history event of something done with one fetch for vessel. A fetch
// with a block gives its digest and block, except an error page's when the
// event failed or was refused for it: that block says nothing about the
// schedule. A failed or refused event gives its reason: reason when given
// (the settings file refused the baseline), else the error page's status,
// else the fetch's failure.
NewHistoryEvent fetchHistoryEvent(const Text& vessel, HistoryKind kind, HistoryOutcome outcome,
                                  const VesselFetch& fetch, const Text& reason = {});

}  // namespace navoket
