#include "rows/RowDiff.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "rows/BlockRows.h"
#include "rows/RowEditScript.h"

namespace navoket {
namespace {

// Beyond these the edit script is not searched (its frontiers take memory in
// the square of the edits).
constexpr std::size_t maxEdits = 2000;
constexpr std::size_t maxWork = 20'000'000;

std::string_view firstCell(std::string_view row) {
    return row.substr(0, row.find(" | "));
}

// Equal rows get equal numbers, so that the search compares numbers.
void numberRows(const std::vector<Text>& before, const std::vector<Text>& after,
                std::vector<int>& beforeIds, std::vector<int>& afterIds) {
    std::unordered_map<std::string_view, int> ids;
    const auto idOf = [&ids](const Text& row) {
        return ids.emplace(row, static_cast<int>(ids.size())).first->second;
    };
    std::transform(before.begin(), before.end(), std::back_inserter(beforeIds), idOf);
    std::transform(after.begin(), after.end(), std::back_inserter(afterIds), idOf);
}

// One run of removed and added rows between two kept ones.
struct Hunk {
    std::vector<const Text*> removed;
    std::vector<const Text*> added;
};

// Pairs removed and added rows with the same first cell, both in order, and
// writes the hunk out: the unpaired rows before each pair, then the pair.
void emitHunk(const Hunk& hunk, std::vector<RowChange>& changes) {
    std::map<std::string_view, std::vector<std::size_t>> addedByCell;
    for (std::size_t j = 0; j < hunk.added.size(); ++j) {
        addedByCell[firstCell(*hunk.added[j])].push_back(j);
    }
    std::size_t nextAdded = 0;
    const auto addUpTo = [&](std::size_t end) {
        for (; nextAdded < end; ++nextAdded) {
            changes.push_back({RowChangeKind::added, {}, *hunk.added[nextAdded]});
        }
    };
    for (const Text* removed : hunk.removed) {
        const auto candidates = addedByCell.find(firstCell(*removed));
        std::optional<std::size_t> partner;
        if (candidates != addedByCell.end()) {
            const auto later =
                std::lower_bound(candidates->second.begin(), candidates->second.end(), nextAdded);
            if (later != candidates->second.end()) {
                partner = *later;
            }
        }
        if (!partner) {
            changes.push_back({RowChangeKind::removed, *removed, {}});
            continue;
        }
        addUpTo(*partner);
        changes.push_back({RowChangeKind::changed, *removed, *hunk.added[*partner]});
        nextAdded = *partner + 1;
    }
    addUpTo(hunk.added.size());
}

// The edit script of the rows between the common beginning and end, or,
// when that search is out of bounds, all of them removed and added.
std::vector<EditStep> middleScript(const std::vector<int>& before, const std::vector<int>& after) {
    if (auto script = shortestEditScript(before, after, maxEdits, maxWork)) {
        return std::move(*script);
    }
    std::vector<EditStep> coarse(before.size(), EditStep::remove);
    coarse.insert(coarse.end(), after.size(), EditStep::insert);
    return coarse;
}

}  // namespace

std::vector<RowChange> diffRows(const std::vector<Text>& before, const std::vector<Text>& after) {
    std::vector<int> beforeIds;
    std::vector<int> afterIds;
    numberRows(before, after, beforeIds, afterIds);
    // The common beginning and end cost nothing to find and need no search.
    const auto firstDifference =
        std::mismatch(beforeIds.begin(), beforeIds.end(), afterIds.begin(), afterIds.end()).first;
    const std::size_t head = static_cast<std::size_t>(firstDifference - beforeIds.begin());
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           beforeIds[before.size() - 1 - tail] == afterIds[after.size() - 1 - tail]) {
        ++tail;
    }
    const std::vector<int> beforeMiddle(beforeIds.begin() + static_cast<long>(head),
                                        beforeIds.end() - static_cast<long>(tail));
    const std::vector<int> afterMiddle(afterIds.begin() + static_cast<long>(head),
                                       afterIds.end() - static_cast<long>(tail));

    std::vector<RowChange> changes;
    Hunk hunk;
    std::size_t i = head;
    std::size_t j = head;
    for (const EditStep step : middleScript(beforeMiddle, afterMiddle)) {
        if (step == EditStep::remove) {
            hunk.removed.push_back(&before[i++]);
        } else if (step == EditStep::insert) {
            hunk.added.push_back(&after[j++]);
        } else {
            emitHunk(hunk, changes);
            hunk = {};
            ++i;
            ++j;
        }
    }
    emitHunk(hunk, changes);
    return changes;
}

std::vector<RowChange> diffBlocks(const Text& beforeBlock, const Text& afterBlock) {
    return diffRows(blockRows(beforeBlock), blockRows(afterBlock));
}

Text rowChangeText(const RowChange& change) {
    switch (change.kind) {
        case RowChangeKind::removed:
            return "- " + change.before;
        case RowChangeKind::added:
            return "+ " + change.after;
        case RowChangeKind::changed:
            // U+2192 RIGHTWARDS ARROW in code page 936.
            return "~ " + change.before + " \xA1\xFA " + change.after;
    }
    return {};
}

Text rowChangesText(const std::vector<RowChange>& changes) {
    Text text;
    for (const RowChange& change : changes) {
        text += rowChangeText(change) + "\r\n";
    }
    return text;
}

}  // namespace navoket
