// RegexMatcher's search over any pattern and subject, and its queries with
// indexes in and out of bounds: positions lie in the subject and rise from
// match to match, each match is the subject's text at its position, and
// putting every match back in its place ("$&") gives the subject again.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "text/RegexMatcher.h"
#include "text/Utf16Units.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

// These caps bound the loops in checkMatches, so a subject with many matches or a pattern with
// many groups keeps each input quick.
constexpr int mostMatchesChecked = 64;
constexpr int mostGroupsChecked = 16;

// A matcher with no successful search reports nothing: zero counts, empty texts, and an empty
// replaceAll even for a non-empty replacement.
void checkUnsearched(const RegexMatcher& matcher) {
    FUZZ_CHECK(matcher.matchCount() == 0);
    FUZZ_CHECK(matcher.submatchCount() == 0);
    FUZZ_CHECK(matcher.matchText(1).empty());
    FUZZ_CHECK(matcher.submatchText(1, 1).empty());
    FUZZ_CHECK(matcher.replaceAll("x").empty());
}

// Match indexes are 1-based, so 0, negatives, count + 1 and the int extremes all fall outside.
// Such a query must return empty and leave the position argument untouched, which is what the -7
// sentinel detects.
void checkOutOfBounds(const RegexMatcher& matcher) {
    const int count = matcher.matchCount();
    for (const int index : {0, -1, count + 1, INT_MIN, INT_MAX}) {
        int position = -7;
        FUZZ_CHECK(matcher.matchText(index, &position).empty());
        FUZZ_CHECK(matcher.submatchText(index, 1, &position).empty());
        FUZZ_CHECK(position == -7);
    }
    // Group indexes are 1-based too, so 0 and one past submatchCount are out of range.
    FUZZ_CHECK(matcher.submatchText(1, 0).empty());
    FUZZ_CHECK(matcher.submatchText(1, matcher.submatchCount() + 1).empty());
}

void checkMatches(const RegexMatcher& matcher, const Text& subject, bool exactSubject) {
    int previous = 0;
    // Positions are used as 0-based offsets into the subject and may repeat but never decrease
    // from one match to the next.
    for (int match = 1; match <= std::min(matcher.matchCount(), mostMatchesChecked); ++match) {
        int position = -1;
        const Text text = matcher.matchText(match, &position);
        FUZZ_CHECK(position >= previous);
        FUZZ_CHECK(static_cast<std::size_t>(position) <= subject.size());
        // The byte comparison holds only when the subject survives the code-page-936 round trip
        // unchanged.
        if (exactSubject) {
            FUZZ_CHECK(subject.compare(static_cast<std::size_t>(position), text.size(), text) == 0);
        }
        previous = position;
        for (int group = 1; group <= std::min(matcher.submatchCount(), mostGroupsChecked);
             ++group) {
            int groupPosition = -1;
            const Text part = matcher.submatchText(match, group, &groupPosition);
            // submatchText reports the position of its whole match, not of the group.
            FUZZ_CHECK(groupPosition == position);
            FUZZ_CHECK(part.size() <= subject.size());
        }
    }
}

}  // namespace

// Flag bits: 1 case-sensitive, 2 multiline, 4 global, 8 quote marker. Higher bits are ignored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const bool caseSensitive = (flags & 1) != 0;
    const bool multiline = (flags & 2) != 0;
    const bool global = (flags & 4) != 0;
    const bool quoteMarker = (flags & 8) != 0;
    const Text pattern = input.text();
    const Text replacement = input.text();
    const Text subject = bytesToText(input.rest());

    RegexMatcher matcher;
    checkUnsearched(matcher);
    if (!matcher.search(pattern, subject, caseSensitive, multiline, global, quoteMarker)) {
        // A refused pattern leaves the matcher as if it had never searched.
        checkUnsearched(matcher);
        return 0;
    }
    const int count = matcher.matchCount();
    FUZZ_CHECK(count >= 0);
    // Without the global flag at most one match is kept, and with no match no groups are reported.
    FUZZ_CHECK(global || count <= 1);
    FUZZ_CHECK(count > 0 || matcher.submatchCount() == 0);
    // With the quote marker on, the stored pattern is not compared, because only the marker-off
    // case is expected to equal the pattern after its UTF-16 round trip.
    if (!quoteMarker) {
        FUZZ_CHECK(matcher.currentPattern() == unitsToAnsi(ansiToUnits(pattern)));
    }
    // A subject with characters that code page 936 lacks comes back with "?".
    const bool exactSubject = unitsToAnsi(ansiToUnits(subject)) == subject;
    checkMatches(matcher, subject, exactSubject);
    checkOutOfBounds(matcher);
    if (exactSubject) {
        // Putting each match back in its place rebuilds the subject. With no match, any
        // replacement leaves the subject as it is.
        FUZZ_CHECK(matcher.replaceAll("$&") == subject);
        FUZZ_CHECK(count > 0 || matcher.replaceAll(replacement) == subject);
    }
    // A copy carries the search results along.
    const RegexMatcher copy = matcher;
    FUZZ_CHECK(copy.matchCount() == count);
    FUZZ_CHECK(copy.matchText(1) == matcher.matchText(1));
    return 0;
}
