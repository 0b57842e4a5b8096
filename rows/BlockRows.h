#pragma once

#include <vector>

#include "platform/Bytes.h"

namespace navoket {

// The readable rows of a block (the schedule's HTML, code page 936): one row
// per table row with its cells joined by " | ", each other block element
// (paragraph, division, list item, line break, …) a row of its own, tags
// dropped, character references decoded, blanks collapsed, empty rows left
// out. Rows are code-page-936 texts; characters that code page 936 lacks
// become "?". Any input gives rows: text that is no HTML is text, unclosed
// elements end with the block, and the work grows with the block's length
// only, however deeply its elements nest.
std::vector<Text> blockRows(const Text& block);

}  // namespace navoket
