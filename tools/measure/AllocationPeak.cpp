/*
 * Replaces the plain and array forms of global operator new and delete so that each block is
 * counted by its usable size, keeping a running total and its highest value in atomics.
 * startAllocationPeak lowers that highest value to the current total, and allocationPeakSince
 * reports how far it has risen above a starting total.
 */
#include "tools/measure/AllocationPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocatedNow{0};
std::atomic<std::size_t> allocatedPeak{0};

void* countedAllocation(std::size_t size) {
    // A zero-byte request still takes one byte, so each new returns a distinct non-null block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    // The usable size can exceed the requested size; countedRelease subtracts the same usable
    // size, so the total balances.
    const std::size_t now = allocatedNow += malloc_usable_size(block);
    std::size_t peak = allocatedPeak;
    // On failure compare_exchange_weak reloads peak, so the loop ends once this or another thread
    // has stored a peak of at least now.
    while (now > peak && !allocatedPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void countedRelease(void* block) {
    if (block != nullptr) {
        allocatedNow -= malloc_usable_size(block);
        std::free(block);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void operator delete(void* block) noexcept {
    countedRelease(block);
}
void operator delete[](void* block) noexcept {
    countedRelease(block);
}
void operator delete(void* block, std::size_t) noexcept {
    countedRelease(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    countedRelease(block);
}

namespace navoket {

std::size_t startAllocationPeak() {
    const std::size_t now = allocatedNow;
    // Lowering the peak to the current total makes a later peak minus startedAt the growth beyond
    // this moment.
    allocatedPeak = now;
    return now;
}

std::size_t allocationPeakSince(std::size_t startedAt) {
    return allocatedPeak - startedAt;
}

}  // namespace navoket
