/*
 * Maps history kinds and outcomes to their stored names and back. It uses two fixed tables of
 * pairs, searched in order by two shared templates. The four public functions only choose which
 * table and template to use. Every enumerator appears once, so each value has a name.
 */
#include "history/HistoryEvent.h"

#include <array>
#include <utility>

namespace navoket {
namespace {

// Names must stay unique within a table: valueNamed returns the first match, and stored rows are
// read back by these names.
constexpr std::array<std::pair<HistoryKind, std::string_view>, 5> kindNames{{
    {HistoryKind::check, "check"},
    {HistoryKind::refresh, "refresh"},
    {HistoryKind::patrol, "patrol"},
    {HistoryKind::notice, "notice"},
    {HistoryKind::alert, "alert"},
}};

constexpr std::array<std::pair<HistoryOutcome, std::string_view>, 7> outcomeNames{{
    {HistoryOutcome::same, "same"},
    {HistoryOutcome::changed, "changed"},
    {HistoryOutcome::failed, "failed"},
    {HistoryOutcome::refused, "refused"},
    {HistoryOutcome::stored, "stored"},
    {HistoryOutcome::sent, "sent"},
    {HistoryOutcome::notSent, "notSent"},
}};

// A value missing from the table can only come from a cast; it gives an empty view rather than a
// name.
template <typename Value, std::size_t count>
std::string_view nameOf(const std::array<std::pair<Value, std::string_view>, count>& names,
                        Value value) {
    for (const auto& [candidate, name] : names) {
        if (candidate == value) {
            return name;
        }
    }
    return {};
}

// Matching is exact and case-sensitive, so "Check" or "check " gives nothing.
template <typename Value, std::size_t count>
std::optional<Value> valueNamed(const std::array<std::pair<Value, std::string_view>, count>& names,
                                std::string_view name) {
    for (const auto& [value, candidate] : names) {
        if (candidate == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view historyKindName(HistoryKind kind) {
    return nameOf(kindNames, kind);
}

std::string_view historyOutcomeName(HistoryOutcome outcome) {
    return nameOf(outcomeNames, outcome);
}

std::optional<HistoryKind> historyKindNamed(std::string_view name) {
    return valueNamed(kindNames, name);
}

std::optional<HistoryOutcome> historyOutcomeNamed(std::string_view name) {
    return valueNamed(outcomeNames, name);
}

}  // namespace navoket
