// The searches find their candidates with memmem and decide the character
// boundary by looking back over the run of high bytes in front of a candidate.
// Their results must stay exactly those of the earlier search, which walked
// the text from its start with the two-byte step; that walk is kept here as
// the reference and both are run on many random GBK-like texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "text/TextSearch.h"

namespace navoket {
namespace {

namespace reference {

unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool matchesAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
    if (!ignoreCase) {
        return text.compare(at, needle.size(), needle) == 0;
    }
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

std::size_t walkTo(std::string_view text, std::size_t at, std::size_t target) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    while (at < target) {
        if (data[at] >= 0x80) {
            at += 2;
            continue;
        }
        while (at + 8 <= target) {
            std::uint64_t word;
            std::memcpy(&word, data + at, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            at += 8;
        }
        while (at < target && data[at] < 0x80) {
            ++at;
        }
    }
    return at;
}

int scan(std::string_view text, std::size_t from, std::size_t end, std::string_view needle,
         bool ignoreCase, bool wantLast) {
    if (from >= end) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    int found = -1;
    std::size_t at = from;
    while (at < end && needle.size() <= end - at) {
        std::size_t candidate = at;
        if (!ignoreCase) {
            const void* hit = memmem(text.data() + at, end - at, needle.data(), needle.size());
            if (hit == nullptr) {
                break;
            }
            candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            at = walkTo(text, at, candidate);
        }
        if (at == candidate && matchesAt(text, at, needle, ignoreCase)) {
            found = static_cast<int>(at) + 1;
            if (!wantLast) {
                return found;
            }
        }
        if (at == candidate) {
            at += charLength(static_cast<unsigned char>(text[at]));
        }
    }
    return found;
}

int searchForward(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    const auto from = start <= 1 ? std::size_t{0} : static_cast<std::size_t>(start) - 1;
    return scan(text, from, text.size(), needle, ignoreCase, false);
}

int searchBackward(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    const long long limit =
        start == 0 ? static_cast<long long>(text.size()) : static_cast<long long>(start) - 1;
    if (limit <= 0) {
        return -1;
    }
    const auto end = std::min(text.size(), static_cast<std::size_t>(limit));
    return scan(text, 0, end, needle, ignoreCase, true);
}

// The cut between two markers as it was built on the walk.
std::string textBetween(const std::string& text, const std::string& left, const std::string& right,
                        int start, bool ignoreCase) {
    const int found = searchForward(text, left, start, ignoreCase);
    if (found == -1) {
        return {};
    }
    const int from = found + static_cast<int>(left.size());
    const int end = searchForward(text, right, from, ignoreCase);
    if (end <= from || static_cast<std::size_t>(from) > text.size()) {
        return {};
    }
    return text.substr(static_cast<std::size_t>(from) - 1, static_cast<std::size_t>(end - from));
}

}  // namespace reference

// Bytes that make the two-byte step matter: ASCII letters and markup, lead
// bytes of code page 936, trail bytes in both halves, and runs of high bytes.
std::string randomText(std::mt19937& random, std::size_t length) {
    static const unsigned char alphabet[] = {'a',  'b',  'A',  'B',  '<',  '>',  ' ',  '=',  0x41,
                                             0x81, 0xA1, 0xB6, 0xD6, 0xD0, 0xE4, 0xB8, 0xFE, 0xFF};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(alphabet[pick(random)]);
    }
    return text;
}

// A needle that often occurs: a piece of the text itself, now and then a
// random one.
std::string randomNeedle(std::mt19937& random, const std::string& text) {
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<std::size_t> length(0, 4);
    if (kind(random) == 0 || text.empty()) {
        return randomText(random, length(random));
    }
    std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
    return text.substr(at(random), length(random));
}

TEST(TextSearchDifferential, MemmemWithRunParityGivesTheTwoByteWalksResults) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> length(0, 64);
    for (int round = 0; round < 40000; ++round) {
        const std::string text = randomText(random, length(random));
        const std::string needle = randomNeedle(random, text);
        std::uniform_int_distribution<int> start(-2, static_cast<int>(text.size()) + 2);
        const int from = round % 3 == 0 ? 0 : start(random);
        const bool ignoreCase = round % 5 == 0;
        SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(needle) +
                     " from " + std::to_string(from));
        ASSERT_EQ(searchForward(text, needle, from, ignoreCase),
                  reference::searchForward(text, needle, from, ignoreCase));
        ASSERT_EQ(searchBackward(text, needle, from, ignoreCase),
                  reference::searchBackward(text, needle, from, ignoreCase));
        const std::string right = randomNeedle(random, text);
        ASSERT_EQ(textBetween(text, needle, right, from, ignoreCase),
                  reference::textBetween(text, needle, right, from, ignoreCase));
    }
}

// Long runs of high bytes with ASCII islands: the look back over a run must
// agree with the walk however long the run is and wherever the search starts.
TEST(TextSearchDifferential, LongHighByteRunsAgreeWithTheWalk) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        std::uniform_int_distribution<int> runLength(0, 300);
        for (int piece = 0; piece < 6; ++piece) {
            text += std::string(static_cast<std::size_t>(runLength(random)), '\xB6');
            text += randomText(random, 3);
        }
        for (const std::string& needle :
             {std::string("\xB6\xB6"), std::string("\xB6") + "a", std::string("a\xB6"),
              std::string("\xB6\xB6\xB6"), std::string("<")}) {
            std::uniform_int_distribution<int> start(0, static_cast<int>(text.size()));
            const int from = start(random);
            SCOPED_TRACE(std::to_string(round) + " from " + std::to_string(from));
            ASSERT_EQ(searchForward(text, needle, from),
                      reference::searchForward(text, needle, from, false));
            ASSERT_EQ(searchBackward(text, needle, from),
                      reference::searchBackward(text, needle, from, false));
        }
    }
}

}  // namespace
}  // namespace navoket
