#pragma once

#include "platform/Bytes.h"
#include "platform/Clock.h"

namespace navoket {

// An event's time: "2026-12-09 18:05:07", local, zero-padded, so that texts
// sort as times do.
Text historyTimeText(const LocalTime& time);

}  // namespace navoket
