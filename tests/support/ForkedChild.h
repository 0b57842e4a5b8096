#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

namespace navoket::test {

// Work run in a child process made by fork(), for tests that kill writers or
// limit what they may write. The child runs nothing but `work` and ends with
// _exit: 0 when `work` returned true.

pid_t runInChild(const std::function<bool()>& work);

// Waits for the child; true when it exited with 0.
bool endedWell(pid_t child);

// Runs `child` in a child process and `parent` here, both let go at the same
// moment (for tests of two programs at once); true when the child exited with
// 0 (what `child` returned).
bool runBesideChild(const std::function<int()>& child, const std::function<void()>& parent);

// Starts `loop` (which is not meant to return) in a child, waits until it
// runs, lets it go on for a random time up to `longestPause` and kills it with
// SIGKILL. False when the child could not be started, ended by itself or
// could not be killed.
bool killAtRandomMoment(const std::function<void()>& loop, std::chrono::microseconds longestPause,
                        std::mt19937& random);

// Runs `work` in a child whose files may not grow beyond `bytes` (RLIMIT_FSIZE;
// SIGXFSZ ignored, so that a write beyond the limit fails with EFBIG as on a
// full disk); gives whether `work` returned true.
bool succeedsWithFileSizeLimit(std::uint64_t bytes, const std::function<bool()>& work);

}  // namespace navoket::test
