#include "text/TextSearch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace navoket {

const char* const doubleQuoteToken = "#\xD2\xFD\xBA\xC5";

namespace {

unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool matchesIgnoringCase(std::string_view text, std::size_t at, std::string_view needle) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (asciiLower(static_cast<unsigned char>(text[at + i])) !=
            asciiLower(static_cast<unsigned char>(needle[i]))) {
            return false;
        }
    }
    return true;
}

std::size_t charLength(unsigned char lead) {
    return lead >= 0x80 ? 2 : 1;
}

// Whether the scan with the two-byte step, known to land on `anchor`, lands
// on `at` (anchor <= at). The byte just before a run of bytes of 0x80 and
// above always ends a character (it is an ASCII character or the trail of a
// lead byte before it), so the scan lands on the run's first byte and crosses
// the run two bytes at a time: only the run in front of `at` is looked at.
bool landsOn(const unsigned char* data, std::size_t anchor, std::size_t at) {
    std::size_t runStart = at;
    while (runStart > anchor && data[runStart - 1] >= 0x80) {
        --runStart;
    }
    return (at - runStart) % 2 == 0;
}

// The scan: `nextCandidate` proposes each place a match may start, landsOn
// says whether the scan steps on it, `matches` whether the needle is there.
// Every place the scan is known to land on becomes the next anchor, so no
// byte is walked back over twice.
template <typename NextCandidate, typename Matches>
int scanCandidates(std::string_view text, std::size_t from, std::size_t end, std::size_t needleSize,
                   bool wantLast, NextCandidate nextCandidate, Matches matches) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    int found = -1;
    std::size_t anchor = from;
    while (anchor < end && needleSize <= end - anchor) {
        const std::size_t candidate = nextCandidate(anchor);
        if (candidate == std::string_view::npos) {
            break;
        }
        if (!landsOn(data, anchor, candidate)) {
            // The scan stepped from the lead byte before it to the byte after it.
            anchor = candidate + 1;
            continue;
        }
        if (matches(candidate)) {
            found = static_cast<int>(candidate) + 1;
            if (!wantLast) {
                return found;
            }
        }
        anchor = candidate + charLength(data[candidate]);
    }
    return found;
}

// Without case folding memmem finds each candidate, which is then a match.
int scanExact(std::string_view text, std::size_t from, std::size_t end, std::string_view needle,
              bool wantLast) {
    const auto next = [&](std::size_t at) {
        const void* hit = memmem(text.data() + at, end - at, needle.data(), needle.size());
        return hit == nullptr
                   ? std::string_view::npos
                   : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    };
    return scanCandidates(text, from, end, needle.size(), wantLast, next,
                          [](std::size_t) { return true; });
}

// With case folding a candidate is a byte that folds to the needle's first.
int scanFolded(std::string_view text, std::size_t from, std::size_t end, std::string_view needle,
               bool wantLast) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char first = asciiLower(static_cast<unsigned char>(needle[0]));
    const std::size_t last = end - needle.size();
    const auto next = [&](std::size_t at) {
        for (; at <= last; ++at) {
            if (asciiLower(data[at]) == first) {
                return at;
            }
        }
        return std::string_view::npos;
    };
    return scanCandidates(text, from, end, needle.size(), wantLast, next,
                          [&](std::size_t at) { return matchesIgnoringCase(text, at, needle); });
}

// Walks text[from, end) with the two-byte step of code page 936 lead bytes, so
// that a match never begins on a trail byte. Returns the 1-based position of
// the first (or, with wantLast, the last) match lying wholly before `end`.
int scan(std::string_view text, std::size_t from, std::size_t end, std::string_view needle,
         bool ignoreCase, bool wantLast) {
    if (from >= end) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    return ignoreCase ? scanFolded(text, from, end, needle, wantLast)
                      : scanExact(text, from, end, needle, wantLast);
}

// The last match inside the first `limit` bytes of the text.
int searchBackwardWithin(std::string_view text, std::string_view needle, long long limit,
                         bool ignoreCase) {
    if (limit <= 0) {
        return -1;
    }
    const auto end = std::min(text.size(), static_cast<std::size_t>(limit));
    return scan(text, 0, end, needle, ignoreCase, true);
}

}  // namespace

Text replaceDoubleQuoteTokens(const Text& text) {
    const std::string_view token = doubleQuoteToken;
    Text result;
    std::size_t at = 0;
    for (std::size_t found = text.find(token); found != Text::npos; found = text.find(token, at)) {
        result.append(text, at, found - at).push_back('"');
        at = found + token.size();
    }
    return result.append(text, at);
}

int searchForward(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    const auto from = start <= 1 ? std::size_t{0} : static_cast<std::size_t>(start) - 1;
    return scan(text, from, text.size(), needle, ignoreCase, false);
}

int searchBackward(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    const long long limit =
        start == 0 ? static_cast<long long>(text.size()) : static_cast<long long>(start) - 1;
    return searchBackwardWithin(text, needle, limit, ignoreCase);
}

int searchBytes(std::string_view bytes, std::string_view needle) {
    if (needle.empty()) {
        return -1;
    }
    const auto at = bytes.find(needle);
    return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

std::string leftBytes(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string rightBytes(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    const auto n = std::min(text.size(), static_cast<std::size_t>(count));
    return std::string(text.substr(text.size() - n));
}

std::string middleBytes(std::string_view text, int position, int count) {
    if (count <= 0 || position < 1 || static_cast<std::size_t>(position) > text.size()) {
        return {};
    }
    return std::string(
        text.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(count)));
}

Text textBetween(const Text& text, const Text& left, const Text& right, int start,
                 bool ignoreCase) {
    const Text leftMarker = replaceDoubleQuoteTokens(left);
    const Text rightMarker = replaceDoubleQuoteTokens(right);
    const int found = searchForward(text, leftMarker, start, ignoreCase);
    if (found == -1) {
        return {};
    }
    const int from = found + static_cast<int>(leftMarker.size());
    const int end = searchForward(text, rightMarker, from, ignoreCase);
    if (end == -1) {
        return {};
    }
    return middleBytes(text, from, end - from);
}

Text textBefore(const Text& text, const Text& marker, int start, bool ignoreCase) {
    const auto length = static_cast<long long>(text.size());
    int found;
    if (start < 0) {
        // -1 searches the whole text; -n leaves the last n bytes out.
        const long long n = start == -1 ? 0 : -static_cast<long long>(start);
        found = searchBackwardWithin(text, marker, length - n, ignoreCase);
    } else {
        found = searchForward(text, marker, start, ignoreCase);
    }
    return found == -1 ? Text() : leftBytes(text, found - 1);
}

Text textAfter(const Text& text, const Text& marker, int start, bool ignoreCase) {
    const auto length = static_cast<long long>(text.size());
    int found;
    if (start < 0) {
        const auto from = static_cast<std::size_t>(-static_cast<long long>(start)) - 1;
        found = scan(text, from, text.size(), marker, ignoreCase, false);
    } else {
        // 0 searches the whole text; a positive start leaves that many bytes out at the end.
        found = searchBackwardWithin(text, marker, length - start, ignoreCase);
    }
    if (found == -1) {
        return {};
    }
    return rightBytes(text,
                      static_cast<int>(length - static_cast<long long>(marker.size())) - found + 1);
}

Bytes bytesBetween(const Bytes& bytes, const Bytes& left, const Bytes& right) {
    const int found = searchBytes(bytes, left);
    if (found == -1) {
        return {};
    }
    const auto rest = rightBytes(
        bytes, static_cast<int>(bytes.size()) - found - static_cast<int>(left.size()) + 1);
    const int end = searchBytes(rest, right);
    if (end == -1) {
        return {};
    }
    return leftBytes(rest, end - 1);
}

}  // namespace navoket
