#pragma once

namespace navoket {

// The exit statuses of navoket-patrol: those of one check with --once, and
// the one for settings or arguments it cannot work with.
inline constexpr int patrolExitSame = 0;
inline constexpr int patrolExitChanged = 1;
inline constexpr int patrolExitFailed = 2;
inline constexpr int patrolExitUnusable = 3;

}  // namespace navoket
