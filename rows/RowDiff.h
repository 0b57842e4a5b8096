#pragma once

#include <vector>

#include "platform/Bytes.h"

namespace navoket {

enum class RowChangeKind {
    removed,  // a row of before that after lacks
    added,    // a row of after that before lacks
    changed,  // a row whose first cell stayed while its other cells changed
};

struct RowChange {
    RowChangeKind kind = RowChangeKind::removed;
    Text before;  // empty for an added row
    Text after;   // empty for a removed row

    bool operator==(const RowChange&) const = default;
};

// What changed from the rows before to the rows after, in the order of the
// rows. Rows that both have are matched by a shortest edit script; within a
// run of removed and added rows, a removed row and a later added row with the
// same first cell (the text before the first " | ") become one changed row.
// A huge difference (beyond some thousand rows) is answered coarsely, in
// bounded time: the rows between the common beginning and end are all
// removed and added.
std::vector<RowChange> diffRows(const std::vector<Text>& before, const std::vector<Text>& after);

// diffRows of two blocks' readable rows (blockRows).
std::vector<RowChange> diffBlocks(const Text& beforeBlock, const Text& afterBlock);

// "- before", "+ after" or "~ before → after", code page 936.
Text rowChangeText(const RowChange& change);

// One change a line, lines ended by CR LF.
Text rowChangesText(const std::vector<RowChange>& changes);

}  // namespace navoket
