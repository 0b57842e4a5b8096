/*
 * Implements Myers' greedy search for a shortest edit script over row numbers. For each edit count
 * d, shortestEditScript builds a frontier of the furthest x on every diagonal, following runs of
 * equal elements until some diagonal reaches (n, m). Every frontier is kept, so traceBack can walk
 * from (n, m) back to the origin, redoing the search's insert-or-remove choice at each d, and then
 * reverse the collected steps.
 */
#include "rows/RowEditScript.h"

#include <algorithm>

namespace navoket {
namespace {

// For each number of edits d, the furthest x reached on each diagonal
// k = x - y, for k from -d to d (index k + d).
using Frontier = std::vector<int>;

// Only indices k + d with the parity of d are written (k steps by 2), so the other entries stay 0
// and are never read.
int furthest(const Frontier& frontier, int d, int k) {
    return frontier[static_cast<std::size_t>(k + d)];
}

// Walks back from the end through the frontiers, collecting the steps.
std::vector<EditStep> traceBack(const std::vector<Frontier>& frontiers, int x, int y) {
    std::vector<EditStep> steps;
    for (int d = static_cast<int>(frontiers.size()) - 1; d >= 0; --d) {
        const int k = x - y;
        int startX = 0;
        int startY = 0;
        bool inserted = false;
        if (d > 0) {
            const Frontier& previous = frontiers[static_cast<std::size_t>(d - 1)];
            // This must be the same choice the search made at this d and k; otherwise the walk
            // leaves the path the frontiers describe.
            inserted = k == -d || (k != d && furthest(previous, d - 1, k - 1) <
                                                 furthest(previous, d - 1, k + 1));
            const int previousK = inserted ? k + 1 : k - 1;
            startX = furthest(previous, d - 1, previousK);
            startY = startX - previousK;
        }
        // The edit lands on (startX, startY + 1) for an insert or (startX + 1, startY) for a
        // remove, and the run of kept steps starts there; at d = 0 it starts at the origin.
        const int snakeStartX = d > 0 ? (inserted ? startX : startX + 1) : 0;
        for (; x > snakeStartX; --x, --y) {
            steps.push_back(EditStep::keep);
        }
        if (d > 0) {
            steps.push_back(inserted ? EditStep::insert : EditStep::remove);
            x = startX;
            y = startY;
        }
    }
    // Steps were collected end first.
    std::reverse(steps.begin(), steps.end());
    return steps;
}

}  // namespace

std::optional<std::vector<EditStep>> shortestEditScript(const std::vector<int>& before,
                                                        const std::vector<int>& after,
                                                        std::size_t maxEdits, std::size_t maxWork) {
    const int n = static_cast<int>(before.size());
    const int m = static_cast<int>(after.size());
    // No script needs more than n + m edits, since removing all and inserting all takes that many.
    const int limit =
        static_cast<int>(std::min<std::size_t>(maxEdits, before.size() + after.size()));
    std::vector<Frontier> frontiers;
    std::size_t work = 0;
    for (int d = 0; d <= limit; ++d) {
        Frontier current(static_cast<std::size_t>(2 * d + 1), 0);
        const Frontier* previous = d > 0 ? &frontiers.back() : nullptr;
        for (int k = -d; k <= d; k += 2) {
            int x = 0;
            if (d > 0) {
                // "down" is an insert, taken from diagonal k + 1 with x unchanged; otherwise a
                // remove from k − 1 with x + 1. Example: before {1, 2}, after {2}: at d = 1, k = 1
                // removes 1, then the run matches 2 to reach (2, 1); traceBack yields remove,
                // keep.
                const bool down = k == -d || (k != d && furthest(*previous, d - 1, k - 1) <
                                                            furthest(*previous, d - 1, k + 1));
                x = down ? furthest(*previous, d - 1, k + 1)
                         : furthest(*previous, d - 1, k - 1) + 1;
            }
            int y = x - k;
            while (x < n && y < m &&
                   before[static_cast<std::size_t>(x)] == after[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
                ++work;
            }
            current[static_cast<std::size_t>(k + d)] = x;
            // The first d at which any diagonal reaches both ends is the fewest edits.
            if (x >= n && y >= m) {
                frontiers.push_back(std::move(current));
                return traceBack(frontiers, n, m);
            }
        }
        // Each d costs d + 1 diagonals on top of the matched pairs already counted.
        work += static_cast<std::size_t>(d) + 1;
        if (work > maxWork) {
            return std::nullopt;
        }
        frontiers.push_back(std::move(current));
    }
    return std::nullopt;
}

}  // namespace navoket
