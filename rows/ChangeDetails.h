#pragma once

#include <optional>

#include "platform/Bytes.h"

namespace navoket {

// Stand for the changed rows where there are none to list: the block before
// the change is not kept, or the two blocks' readable rows agree (only the
// markup changed).
Text beforeBlockUnknownText();
Text readableRowsAgreeText();

// What changed from one block to the other, one changed row a line ("- …",
// "+ …", "~ … → …"); a sentence instead when their readable rows agree (only
// the markup changed).
Text blockChangesText(const Text& beforeBlock, const Text& afterBlock);

// The details of a check that found a change: what changed from the
// baseline's block. When the history does not hold that block (a baseline
// stored before the history began), a sentence says so and the fetched
// block's rows follow, one a line: the user still sees the schedule to
// compare with the site.
Text checkChangeDetails(const std::optional<Text>& baselineBlock, const Text& fetchedBlock);

}  // namespace navoket
