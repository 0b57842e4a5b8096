// The text search and cut family and bytesBetween, against a plain
// reference written from the rules of the search: a forward walk that steps
// over double-byte characters (a byte of 0x80 or above and the byte after it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "text/TextSearch.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

// The caller guarantees that at + needle.size() fits in text (walk checks it). Ignoring case folds
// only ASCII A-Z.
bool sameBytes(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        char a = text[at + i];
        char b = needle[i];
        if (ignoreCase) {
            a = (a >= 'A' && a <= 'Z') ? static_cast<char>(a + 32) : a;
            b = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

// The walk over text[from, end): the first (or last) match lying wholly
// inside; an empty needle is found at 1 when the part is not empty.
long long walk(std::string_view text, long long from, long long end, std::string_view needle,
               bool ignoreCase, bool last) {
    // An empty range finds nothing, even for an empty needle.
    if (from >= end) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    long long found = -1;
    // A byte of 0x80 or above steps two, so no match can start on a trail byte. For "\xB0" "A"
    // with needle "A", at goes 0 then 2, and the result is -1. A lead byte in the last place steps
    // past end and ends the loop.
    for (long long at = from; at < end;
         at += static_cast<unsigned char>(text[static_cast<std::size_t>(at)]) >= 0x80 ? 2 : 1) {
        // The needle must end by end, so a backward search within a prefix finds only matches
        // wholly inside it.
        if (static_cast<long long>(needle.size()) <= end - at &&
            sameBytes(text, static_cast<std::size_t>(at), needle, ignoreCase)) {
            // The result is 1-based. A forward walk stops at the first match, a backward walk
            // keeps the last.
            found = at + 1;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

long long length(std::string_view text) {
    return static_cast<long long>(text.size());
}

long long forward(std::string_view text, std::string_view needle, long long start, bool ic) {
    // start is 1-based, and 0 or a negative start searches from the first byte.
    return walk(text, std::max(start - 1, 0LL), length(text), needle, ic, false);
}

// The last match within the first `part` bytes.
long long backwardWithin(std::string_view text, std::string_view needle, long long part, bool ic) {
    return walk(text, 0, std::min(part, length(text)), needle, ic, true);
}

// substr clamps a count beyond the text to the whole text.
std::string left(std::string_view text, long long count) {
    return count <= 0 ? std::string()
                      : std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string right(std::string_view text, long long count) {
    if (count <= 0) {
        return {};
    }
    // The last count bytes, clamped to the text's length.
    return std::string(text.substr(text.size() - std::min<std::size_t>(text.size(), count)));
}

std::string middle(std::string_view text, long long position, long long count) {
    // position is 1-based, so one past the end gives empty. substr clamps a count running past the
    // end.
    if (count <= 0 || position < 1 || position > length(text)) {
        return {};
    }
    return std::string(
        text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count)));
}

// Each occurrence of the token becomes one double-quote character. The search resumes one byte on,
// past the single inserted byte.
std::string withQuotes(std::string marker) {
    const std::string token = "#\xD2\xFD\xBA\xC5";
    for (std::size_t at = marker.find(token); at != std::string::npos;
         at = marker.find(token, at + 1)) {
        marker.replace(at, token.size(), "\"");
    }
    return marker;
}

std::string between(const std::string& text, const std::string& leftMarker,
                    const std::string& rightMarker, int start, bool ic) {
    // Both markers get the quote substitution before searching.
    const std::string l = withQuotes(leftMarker);
    const std::string r = withQuotes(rightMarker);
    const long long found = forward(text, l, start, ic);
    if (found == -1) {
        return {};
    }
    // For text "a[b]c" with markers "[" and "]", found is 2 and from is 3. The right marker is
    // found at 4, so the result is middle(3, 1), which is "b".
    const long long from = found + length(l);
    const long long end = forward(text, r, from, ic);
    return end == -1 ? std::string() : middle(text, from, end - from);
}

std::string before(const std::string& text, const std::string& marker, int start, bool ic) {
    long long found;
    // A negative start searches backward: -1 searches the whole text, and -n leaves out the last n
    // bytes. For a 10-byte text and start -3, the search stays within the first 7 bytes.
    if (start < 0) {
        const long long n = start == -1 ? 0 : -static_cast<long long>(start);
        found = backwardWithin(text, marker, length(text) - n, ic);
    } else {
        found = forward(text, marker, start, ic);
    }
    // The bytes in front of the match.
    return found == -1 ? std::string() : left(text, found - 1);
}

std::string after(const std::string& text, const std::string& marker, int start, bool ic) {
    // Here the sign is reversed: a negative start searches forward from -start, and other starts
    // search backward within length - start. For "ab=cd" with marker "=", found is 3 and right(5 -
    // 1 - 3 + 1) gives "cd".
    const long long found = start < 0 ? forward(text, marker, -static_cast<long long>(start), ic)
                                      : backwardWithin(text, marker, length(text) - start, ic);
    return found == -1 ? std::string() : right(text, length(text) - length(marker) - found + 1);
}

std::string bytesBetweenReference(const std::string& bytes, const std::string& l,
                                  const std::string& r) {
    // Plain std::string find with no double-byte stepping, so zero bytes and trail bytes are
    // searched too. An empty marker on either side gives empty.
    const std::size_t found = l.empty() ? std::string::npos : bytes.find(l);
    if (found == std::string::npos || r.empty()) {
        return {};
    }
    const std::string rest = bytes.substr(found + l.size());
    const std::size_t end = rest.find(r);
    return end == std::string::npos ? std::string() : rest.substr(0, end);
}

void checkTexts(const std::string& text, const std::string& l, const std::string& r, int start,
                bool ic) {
    FUZZ_CHECK(searchForward(text, l, start, ic) == forward(text, l, start, ic));
    // Start 0 searches the whole text backward, and start n searches within the first n - 1 bytes.
    const long long part = start == 0 ? length(text) : static_cast<long long>(start) - 1;
    FUZZ_CHECK(searchBackward(text, l, start, ic) == backwardWithin(text, l, part, ic));
    FUZZ_CHECK(textBetween(text, l, r, start, ic) == between(text, l, r, start, ic));
    FUZZ_CHECK(textBefore(text, l, start, ic) == before(text, l, start, ic));
    FUZZ_CHECK(textAfter(text, l, start, ic) == after(text, l, start, ic));
    // start doubles as the count for leftBytes and rightBytes and as the position for middleBytes,
    // and the right marker's length serves as the count.
    FUZZ_CHECK(leftBytes(text, start) == left(text, start));
    FUZZ_CHECK(rightBytes(text, start) == right(text, start));
    FUZZ_CHECK(middleBytes(text, start, static_cast<int>(r.size())) ==
               middle(text, start, length(r)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool ignoreCase = input.flag();
    const int start = input.position();
    const std::string l = input.text();
    const std::string r = input.text();
    // The rest may hold zero bytes: as a text it is searched whole all the
    // same, as a byte buffer it is what bytesBetween is for.
    const std::string text = input.rest();
    checkTexts(text, l, r, start, ignoreCase);
    // bytesBetween must agree with the plain-find reference even where the text holds zero bytes.
    const std::string found = bytesBetween(text, l, r);
    FUZZ_CHECK(found == bytesBetweenReference(text, l, r));
    // searchBytes is a plain 1-based byte find, -1 for an empty needle or no match.
    FUZZ_CHECK(
        searchBytes(text, l) ==
        (l.empty() || text.find(l) == std::string::npos ? -1 : static_cast<int>(text.find(l)) + 1));
    return 0;
}
