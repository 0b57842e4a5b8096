#pragma once

#include <optional>
#include <vector>

#include "platform/Bytes.h"
#include "rows/RowDiff.h"

namespace navoket {

// The HTML part of a change notice (code page 936): the notice's text, then
// the changed rows as a table of before and after with the cells that changed
// marked, or the line that stands for them (no rows known, or none changed).
// Every text is escaped, so nothing of the schedule becomes markup.
Text changeNoticeHtml(const Text& title, const Text& text,
                      const std::optional<std::vector<RowChange>>& changes,
                      const Text& lineWithoutRows);

}  // namespace navoket
