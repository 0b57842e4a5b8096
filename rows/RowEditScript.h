#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace navoket {

enum class EditStep { keep, remove, insert };

// A shortest edit script from `before` to `after` (Myers, "An O(ND)
// Difference Algorithm and Its Variations", 1986): keep, remove and insert
// steps in order. Rows are
// compared as numbers (equal rows, equal numbers). Nothing when the script
// would need more than maxEdits removals and insertions, or the search more
// than maxWork steps: the caller then falls back to a coarser answer.
std::optional<std::vector<EditStep>> shortestEditScript(const std::vector<int>& before,
                                                        const std::vector<int>& after,
                                                        std::size_t maxEdits, std::size_t maxWork);

}  // namespace navoket
