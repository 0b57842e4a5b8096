#pragma once

#include <cstdio>
#include <cstdlib>

// Properties that a fuzz target asserts. A check that fails prints what did
// not hold and aborts, which libFuzzer reports as a crash (and keeps the
// input) and the replay test as a failure. Unlike assert it also holds in
// release builds.
#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::navoket::fuzz::failCheck(#condition, __FILE__, __LINE__))

namespace navoket::fuzz {

// What a target made outside its process (a temporary folder) is removed by
// this function before a failed check aborts, and by the replay program when
// a sanitizer ends it.
inline void (*failureCleanup)() = nullptr;

inline void runFailureCleanup() {
    if (failureCleanup != nullptr) {
        failureCleanup();
    }
}

[[noreturn]] inline void failCheck(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    runFailureCleanup();
    std::abort();
}

}  // namespace navoket::fuzz
