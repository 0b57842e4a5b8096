#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Bytes.h"

namespace navoket {

// What was done.
enum class HistoryKind { check, refresh, patrol, notice, alert };

// How it ended.
enum class HistoryOutcome { same, changed, failed, refused, stored, sent, notSent };

// One recorded event, as read back. Texts are code page 936.
struct HistoryEvent {
    std::int64_t id = 0;  // grows with every event; orders them when clocks jump
    Text time;            // local time, "YYYY-MM-DD HH:MM:SS"
    Text vessel;
    HistoryKind kind = HistoryKind::check;
    HistoryOutcome outcome = HistoryOutcome::same;
    Text digest;  // 32 lower-case hex digits, empty when there was none
    Text reason;  // why it failed or was refused; empty otherwise
};

// An event to record; the store stamps id and time.
struct NewHistoryEvent {
    Text vessel;
    HistoryKind kind = HistoryKind::check;
    HistoryOutcome outcome = HistoryOutcome::same;
    // With a block: the block's MD5 (worked out here when left empty).
    Text digest;
    Text reason;
    // The fetched block, when there was one: stored once per distinct digest.
    std::optional<Text> block;
};

// The names events are stored, exported and reported under ("check",
// "notSent", …); nothing when a name is none of them.
std::string_view historyKindName(HistoryKind kind);
std::string_view historyOutcomeName(HistoryOutcome outcome);
std::optional<HistoryKind> historyKindNamed(std::string_view name);
std::optional<HistoryOutcome> historyOutcomeNamed(std::string_view name);

}  // namespace navoket
