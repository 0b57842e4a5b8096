#pragma once

#include <cstddef>

namespace navoket {

// Every block this program takes from operator new is counted (the global
// operators are replaced where this library is linked), so that a test or a
// benchmark can tell the most memory a piece of work held at once.

// Starts a new peak at what is held now and returns that amount.
std::size_t startAllocationPeak();

// The most held at once since startAllocationPeak, beyond what was held then.
std::size_t allocationPeakSince(std::size_t startedAt);

template <class Work>
std::size_t allocationPeakOf(Work&& work) {
    const std::size_t startedAt = startAllocationPeak();
    work();
    return allocationPeakSince(startedAt);
}

}  // namespace navoket
