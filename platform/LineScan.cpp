#include "platform/LineScan.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace navoket {

namespace {

// Eight bytes at a time, in the order they stand in memory (byte i of the
// text is bits 8i..8i+7). Hosts that store words the other way round take
// the byte-by-byte paths.
constexpr bool wordScan = std::endian::native == std::endian::little;
constexpr std::size_t wordSize = sizeof(std::uint64_t);
constexpr std::uint64_t everyByte = 0x0101010101010101ULL;
constexpr std::uint64_t lowSevenBits = 0x7F7F7F7F7F7F7F7FULL;

std::uint64_t loadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, wordSize);
    return word;
}

// 0x80 in every byte of the word that equals `value`, 0 in every other one
// (exact: no borrow runs from one byte into the next).
std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char value) {
    const std::uint64_t difference = word ^ (everyByte * value);
    return ~(((difference & lowSevenBits) + lowSevenBits) | difference | lowSevenBits);
}

std::uint64_t lineEndBytes(std::uint64_t word) {
    return bytesEqualTo(word, '\r') | bytesEqualTo(word, '\n');
}

template <class Unit>
bool isLineEnd(Unit c) {
    return c == Unit('\r') || c == Unit('\n');
}

template <class Unit>
bool isBlankSpace(Unit c) {
    return c == Unit(' ') || c == Unit('\t') || isLineEnd(c);
}

template <class Unit>
std::size_t findLineEndByUnit(std::basic_string_view<Unit> text, std::size_t at) {
    while (at < text.size() && !isLineEnd(text[at])) {
        ++at;
    }
    return at;
}

template <class Unit>
std::size_t skipBlankSpaceByUnit(std::basic_string_view<Unit> text, std::size_t at) {
    while (at < text.size() && isBlankSpace(text[at])) {
        ++at;
    }
    return at;
}

// What a lone CR or LF adds (one unit each) from `at` on; `afterCr` tells
// whether text[at - 1] is a CR (then counted as lone).
template <class Unit>
std::ptrdiff_t crLfGrowthByUnit(std::basic_string_view<Unit> text, std::size_t at, bool afterCr) {
    std::ptrdiff_t growth = 0;
    for (; at < text.size(); ++at) {
        const Unit c = text[at];
        if (c == Unit('\r')) {
            ++growth;
        } else if (c == Unit('\n')) {
            // The CR before a CR LF was counted as lone: the pair adds nothing.
            growth += afterCr ? -1 : 1;
        }
        afterCr = c == Unit('\r');
    }
    return growth;
}

// An unended last line gets CR LF as well.
template <class Unit>
std::size_t crLfLengthOf(std::basic_string_view<Unit> text, std::ptrdiff_t growth) {
    const bool unendedLastLine = !text.empty() && !isLineEnd(text.back());
    return text.size() + static_cast<std::size_t>(growth) + (unendedLastLine ? 2 : 0);
}

template <class Unit>
Unit* copyWithCrLfFrom(std::basic_string_view<Unit> text, Unit* out) {
    // Runs of lines that already end in CR LF are copied in one piece.
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = findLineEnd(text, at);
        const bool crLf =
            end + 1 < text.size() && text[end] == Unit('\r') && text[end + 1] == Unit('\n');
        if (crLf) {
            at = end + 2;
            continue;
        }
        const std::size_t length = (end < text.size() ? end : text.size()) - runStart;
        std::memcpy(out, text.data() + runStart, length * sizeof(Unit));
        out += length;
        *out++ = Unit('\r');
        *out++ = Unit('\n');
        at = end + 1;
        runStart = at;
    }
    if (runStart < text.size()) {
        const std::size_t length = text.size() - runStart;
        std::memcpy(out, text.data() + runStart, length * sizeof(Unit));
        out += length;
    }
    return out;
}

}  // namespace

std::size_t findLineEnd(std::string_view text, std::size_t from) {
    std::size_t at = from;
    if constexpr (wordScan) {
        while (at + wordSize <= text.size() && lineEndBytes(loadWord(text.data() + at)) == 0) {
            at += wordSize;
        }
    }
    return findLineEndByUnit(text, at);
}

std::size_t findLineEnd(std::u16string_view text, std::size_t from) {
    return findLineEndByUnit(text, from);
}

std::size_t skipBlankSpace(std::string_view text, std::size_t from) {
    std::size_t at = from;
    if constexpr (wordScan) {
        while (at + wordSize <= text.size()) {
            const std::uint64_t word = loadWord(text.data() + at);
            const std::uint64_t blank =
                lineEndBytes(word) | bytesEqualTo(word, ' ') | bytesEqualTo(word, '\t');
            if (blank != everyByte * 0x80) {
                break;
            }
            at += wordSize;
        }
    }
    return skipBlankSpaceByUnit(text, at);
}

std::size_t skipBlankSpace(std::u16string_view text, std::size_t from) {
    return skipBlankSpaceByUnit(text, from);
}

std::size_t crLfLength(std::string_view text) {
    std::size_t at = 0;
    std::ptrdiff_t growth = 0;
    if constexpr (wordScan) {
        // Every CR and every LF adds one unit; a CR LF pair adds none.
        std::uint64_t crBefore = 0;  // 0x80 when the byte before the word is a CR
        for (; at + wordSize <= text.size(); at += wordSize) {
            const std::uint64_t word = loadWord(text.data() + at);
            const std::uint64_t crs = bytesEqualTo(word, '\r');
            const std::uint64_t lfs = bytesEqualTo(word, '\n');
            const std::uint64_t pairs = lfs & (crs << 8 | crBefore);
            growth += std::popcount(crs) + std::popcount(lfs) - 2 * std::popcount(pairs);
            crBefore = crs >> 56;
        }
    }
    const bool afterCr = at > 0 && text[at - 1] == '\r';
    return crLfLengthOf(text, growth + crLfGrowthByUnit(text, at, afterCr));
}

std::size_t crLfLength(std::u16string_view text) {
    return crLfLengthOf(text, crLfGrowthByUnit(text, 0, false));
}

char* copyWithCrLf(std::string_view text, char* out) {
    return copyWithCrLfFrom(text, out);
}

char16_t* copyWithCrLf(std::u16string_view text, char16_t* out) {
    return copyWithCrLfFrom(text, out);
}

}  // namespace navoket
