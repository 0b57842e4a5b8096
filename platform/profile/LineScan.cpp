/*
 * Implements the scans declared in LineScan.h once as templates over the unit type, which the
 * overloads below instantiate for bytes and UTF-16 units. When wordScan is on, each scan tests a
 * whole 64-bit word of units at a time through WordLanes lane masks and then finishes the tail,
 * shorter than a word, unit by unit.
 */
#include "platform/profile/LineScan.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/profile/LineEndFinder.h"
#include "platform/profile/WordLanes.h"

namespace navoket {

namespace {

constexpr bool wordScan = WordLanes<char>::usable;

template <class Unit>
bool isLineEnd(Unit c) {
    return c == Unit('\r') || c == Unit('\n');
}

template <class Unit>
bool isBlankSpace(Unit c) {
    return c == Unit(' ') || c == Unit('\t') || isLineEnd(c);
}

template <class Unit>
std::size_t findLineEndIn(std::basic_string_view<Unit> text, std::size_t at) {
    using L = WordLanes<Unit>;
    if constexpr (wordScan) {
        // lineEnds flags each lane that holds CR or LF, and firstOf gives the offset of the first
        // flagged lane from at.
        for (; at + L::count <= text.size(); at += L::count) {
            const std::uint64_t ends = L::lineEnds(L::load(text.data() + at));
            if (ends != 0) {
                return at + L::firstOf(ends);
            }
        }
    }
    while (at < text.size() && !isLineEnd(text[at])) {
        ++at;
    }
    return at;
}

template <class Unit>
std::size_t skipBlankSpaceIn(std::basic_string_view<Unit> text, std::size_t at) {
    using L = WordLanes<Unit>;
    if constexpr (wordScan) {
        for (; at + L::count <= text.size(); at += L::count) {
            const std::uint64_t word = L::load(text.data() + at);
            // Flags every lane that is none of CR, LF, space and tab; masking the complement with
            // top keeps only the per-lane flag bits.
            const std::uint64_t other =
                ~(L::lineEnds(word) | L::equalTo(word, ' ') | L::equalTo(word, '\t')) & L::top;
            if (other != 0) {
                return at + L::firstOf(other);
            }
        }
    }
    while (at < text.size() && isBlankSpace(text[at])) {
        ++at;
    }
    return at;
}

// Every CR and every LF adds one unit when made CR LF; a CR LF pair adds none
// (its CR counted +1, its LF -1); an unended last line adds CR LF.
template <class Unit>
std::size_t crLfLengthOf(std::basic_string_view<Unit> text) {
    using L = WordLanes<Unit>;
    std::size_t at = 0;
    std::ptrdiff_t growth = 0;
    if constexpr (wordScan) {
        std::uint64_t crBefore = 0;  // the top bit of lane 0 when the unit before is a CR
        for (; at + L::count <= text.size(); at += L::count) {
            const std::uint64_t word = L::load(text.data() + at);
            const std::uint64_t crs = L::equalTo(word, '\r');
            const std::uint64_t lfs = L::equalTo(word, '\n');
            // An LF is part of a pair when the lane before it is a CR: shifting crs up by one lane
            // lines each CR up with the unit after it, and crBefore brings a CR from the last lane
            // of the previous word into lane 0.
            const std::uint64_t pairs = lfs & (crs << L::bits | crBefore);
            // For the bytes "a\r\nb\rc\nd": two CRs, two LFs and one pair, so growth rises by 2,
            // one unit each for the lone CR and the lone LF.
            growth += L::countOf(crs) + L::countOf(lfs) - 2 * L::countOf(pairs);
            crBefore = crs >> (64 - L::bits);
        }
    }
    // Lets an LF that opens the tail still pair with a CR that closed the word part.
    bool afterCr = at > 0 && text[at - 1] == Unit('\r');
    for (; at < text.size(); ++at) {
        const Unit c = text[at];
        if (c == Unit('\r')) {
            ++growth;
        } else if (c == Unit('\n')) {
            growth += afterCr ? -1 : 1;
        }
        afterCr = c == Unit('\r');
    }
    const bool unendedLastLine = !text.empty() && !isLineEnd(text.back());
    // growth is never negative, since each -1 follows the +1 of its own CR. For "a\rb": 3 + 1 + 2
    // = 6, the length of "a\r\nb\r\n".
    return text.size() + static_cast<std::size_t>(growth) + (unendedLastLine ? 2 : 0);
}

// Runs of lines that already end in CR LF are appended in one piece.
template <class Unit>
void appendWithCrLfTo(std::basic_string_view<Unit> text, std::basic_string<Unit>& out) {
    const Unit crLf[] = {Unit('\r'), Unit('\n')};
    LineEndFinder<Unit> lineEnds(text);
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = lineEnds.next(at);
        if (end + 1 < text.size() && text[end] == Unit('\r') && text[end + 1] == Unit('\n')) {
            at = end + 2;
            continue;
        }
        // Any other end (a lone CR, a lone LF, or the size for an unended last line) flushes the
        // run and writes CR LF in place of that one end unit.
        out.append(text.substr(runStart, end - runStart)).append(crLf, 2);
        at = end + 1;
        runStart = at;
    }
    // Only a text whose last line ends in CR LF leaves a run here.
    if (runStart < text.size()) {
        out.append(text.substr(runStart));
    }
}

}  // namespace

std::size_t findLineEnd(std::string_view text, std::size_t from) {
    return findLineEndIn(text, from);
}

std::size_t findLineEnd(std::u16string_view text, std::size_t from) {
    return findLineEndIn(text, from);
}

std::size_t skipBlankSpace(std::string_view text, std::size_t from) {
    return skipBlankSpaceIn(text, from);
}

std::size_t skipBlankSpace(std::u16string_view text, std::size_t from) {
    return skipBlankSpaceIn(text, from);
}

std::size_t crLfLength(std::string_view text) {
    return crLfLengthOf(text);
}

std::size_t crLfLength(std::u16string_view text) {
    return crLfLengthOf(text);
}

void appendWithCrLf(std::string_view text, std::string& out) {
    appendWithCrLfTo(text, out);
}

void appendWithCrLf(std::u16string_view text, std::u16string& out) {
    appendWithCrLfTo(text, out);
}

}  // namespace navoket
