#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace navoket {

// Units looked at a 64-bit word at a time: eight bytes or four UTF-16 units,
// in the order they stand in memory (unit i in the i-th lane from the low
// end). On hosts that store words the other way round (`usable` false) the
// scans go unit by unit instead.
template <class Unit>
struct WordLanes {
    static constexpr bool usable = std::endian::native == std::endian::little;
    static constexpr unsigned bits = 8 * sizeof(Unit);
    static constexpr std::size_t count = sizeof(std::uint64_t) / sizeof(Unit);
    static constexpr std::uint64_t one =
        sizeof(Unit) == 1 ? 0x0101010101010101ULL : 0x0001000100010001ULL;
    static constexpr std::uint64_t top = one << (bits - 1);  // the top bit of every lane
    static constexpr std::uint64_t belowTop = top - one;     // the other bits

    static std::uint64_t load(const Unit* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    // The top bit of every lane that equals `value`, nothing else (exact: no
    // carry runs from one lane into the next).
    static std::uint64_t equalTo(std::uint64_t word, unsigned value) {
        const std::uint64_t difference = word ^ (one * value);
        return ~(((difference & belowTop) + belowTop) | difference | belowTop);
    }
    static std::uint64_t lineEnds(std::uint64_t word) {
        return equalTo(word, '\r') | equalTo(word, '\n');
    }
    // How many lanes a mask of top bits marks.
    static std::ptrdiff_t countOf(std::uint64_t mask) {
        return static_cast<std::ptrdiff_t>(((mask >> (bits - 1)) * one) >> (64 - bits));
    }
    // The first lane a (non-zero) mask of top bits marks.
    static std::size_t firstOf(std::uint64_t mask) {
        return static_cast<std::size_t>(std::countr_zero(mask)) / bits;
    }
};

}  // namespace navoket
