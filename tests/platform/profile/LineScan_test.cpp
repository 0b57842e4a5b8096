// The word-at-a-time line scans against the plain unit-by-unit rules, on
// texts of line ends, blanks and letters at every offset of a word.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/profile/LineEndFinder.h"
#include "platform/profile/LineScan.h"

namespace navoket {
namespace {

// The reference rule: only CR and LF end a line, judged one whole unit at a time.
template <class Unit>
bool isLineEnd(Unit c) {
    return c == Unit('\r') || c == Unit('\n');
}

// Reference for appendWithCrLf. Each CR, LF or CR LF pair becomes one CR LF, and a non-empty text
// that doesn't end in a line end gains one, so "a\rb\n" gives "a\r\nb\r\n" and empty text stays
// empty.
template <class Unit>
std::basic_string<Unit> withCrLfByUnit(std::basic_string_view<Unit> text) {
    std::basic_string<Unit> out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!isLineEnd(text[at])) {
            out += text[at];
            continue;
        }
        out += Unit('\r');
        out += Unit('\n');
        if (text[at] == Unit('\r') && at + 1 < text.size() && text[at + 1] == Unit('\n')) {
            ++at;
        }
    }
    if (!text.empty() && !isLineEnd(text.back())) {
        out += Unit('\r');
        out += Unit('\n');
    }
    return out;
}

template <class Unit>
void expectScansLikeUnitByUnit(std::basic_string_view<Unit> text) {
    // Every start offset is tried, including the end of the text, where both scans must return the
    // size.
    for (std::size_t from = 0; from <= text.size(); ++from) {
        std::size_t end = from;
        while (end < text.size() && !isLineEnd(text[end])) {
            ++end;
        }
        ASSERT_EQ(findLineEnd(text, from), end) << "from " << from;
        std::size_t first = from;
        while (first < text.size() &&
               (isLineEnd(text[first]) || text[first] == Unit(' ') || text[first] == Unit('\t'))) {
            ++first;
        }
        ASSERT_EQ(skipBlankSpace(text, from), first) << "from " << from;
    }
    LineEndFinder<Unit> finder(text);
    // LineEndFinder is asked at rising offsets, three apart, and must match findLineEnd at each
    // one.
    for (std::size_t from = 0; from <= text.size(); from += 3) {
        ASSERT_EQ(finder.next(from), findLineEnd(text, from)) << "from " << from;
    }
    const std::basic_string<Unit> expected = withCrLfByUnit(text);
    ASSERT_EQ(crLfLength(text), expected.size());
    std::basic_string<Unit> out;
    appendWithCrLf(text, out);
    ASSERT_EQ(out, expected);
}

template <class Unit>
void scanRandomTexts() {
    // 0x8D differs from CR only in its top bit, and 0x0D0A and 0xA0D hold LF or CR in one byte
    // without being line ends as UTF-16 units; as char, they narrow to LF and CR.
    const Unit alphabet[] = {Unit('\r'), Unit('\n'), Unit(' '),    Unit('\t'),
                             Unit('a'),  Unit(0x8D), Unit(0x0D0A), Unit(0xA0D)};
    // A fixed seed, so a failure repeats with the same texts.
    std::mt19937 random(936);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) / sizeof(Unit) - 1);
    for (int round = 0; round < 3000; ++round) {
        std::basic_string<Unit> text(length(random), Unit('a'));
        for (Unit& unit : text) {
            unit = alphabet[pick(random)];
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectScansLikeUnitByUnit<Unit>(text);
    }
}

TEST(LineScan, BytesScanLikeUnitByUnit) {
    scanRandomTexts<char>();
    // A CR LF pair across two words, and the same pair inside one.
    expectScansLikeUnitByUnit<char>("abcdefg\r\nbcdefgh\r\r\n\n");
}

TEST(LineScan, Utf16UnitsScanLikeUnitByUnit) {
    scanRandomTexts<char16_t>();
    expectScansLikeUnitByUnit<char16_t>(u"abc\r\ndefgh\r\r\n\n\u0D0A\u0A0D");
}

}  // namespace
}  // namespace navoket
