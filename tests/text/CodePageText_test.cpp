/*
 * Table-driven checks of conversion between code-page bytes and little-endian UTF-16 bytes.
 * Conversion into UTF-16 reads up to the first zero byte and appends exactly one two-byte zero
 * terminator when the result is non-empty. Conversion back reads up to the first zero unit and
 * writes no terminator. An unknown code page gives empty output in both directions.
 */
#include "text/CodePageText.h"

#include <gtest/gtest.h>

#include <string>

namespace navoket {
namespace {

using namespace std::string_literals;

// Empty input, or input starting with zero, yields "" and not a lone terminator. For "A\0B", only
// "A" is converted, plus the terminator. Bad bytes at the end give one replacement unit in UTF-8
// and '?' in cp936. When a cp936 lead byte is followed by CR, the pair becomes a single '?' and
// only the LF survives.
TEST(CodePageText, CodePageToUtf16KeepsOneTerminator) {
    const struct {
        const char* name;
        Bytes bytes;
        unsigned codePage;
        Bytes utf16;
    } cases[] = {
        {"empty", "", codePageUtf8, ""},
        {"starts with zero", "\0A"s, codePageUtf8, ""},
        {"stops at the first zero", "A\0B"s, codePageUtf8, "A\0\0\0"s},
        {"UTF-8", "\xE4\xB8\xAD", codePageUtf8, "\x2D\x4E\0\0"s},
        {"invalid UTF-8 before the terminator", "A\xE4\xB8", codePageUtf8, "A\0\xFD\xFF\0\0"s},
        {"supplementary", "\xF0\x9F\x98\x80", codePageUtf8, "\x3D\xD8\x00\xDE\0\0"s},
        {"cp936", "\xD6\xD0", codePageGbk, "\x2D\x4E\0\0"s},
        {"cp936 lead byte before the terminator", "A\xD6", codePageGbk, "A\0?\0\0\0"s},
        {"cp936 lead byte before CR", "\xD6\r\n", codePageGbk, "?\0\n\0\0\0"s},
        {"UTF-7 ends in the zero unit", "+Ti1lhw-", 65000, "\x2D\x4E\x87\x65\0\0"s},
        {"UTF-7 ASCII", "a-b", 65000, "a\0-\0b\0\0\0"s},
        {"ISO-2022-JP", "\x1B$BCfJ8\x1B(B", 50220, "\x2D\x4E\x87\x65\0\0"s},
        {"only a shift back", "\x1B(B", 50220, "\0\0"s},
        {"unknown code page", "A", 12345, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codePageToUtf16(c.bytes, c.codePage), c.utf16);
    }
}

// An odd last byte becomes a unit whose high byte is zero, so "A\0B" reads as the units A and B. A
// surrogate pair without a cp936 form becomes two '?', one per unit. A lone surrogate becomes a
// three-byte UTF-8 sequence. ISO-2022-JP output always ends by shifting back.
TEST(CodePageText, Utf16ToCodePageDropsTheTerminator) {
    const struct {
        const char* name;
        Bytes utf16;
        unsigned codePage;
        Bytes bytes;
    } cases[] = {
        {"empty", "", codePageGbk, ""},
        {"starts with a zero unit", "\0\0A\0"s, codePageGbk, ""},
        {"stops at the first zero unit", "A\0\0\0B\0"s, codePageGbk, "A"},
        {"with its terminator", "\x2D\x4E\0\0"s, codePageGbk, "\xD6\xD0"},
        {"odd last byte pairs with zero", "A\0B"s, codePageGbk, "AB"},
        {"surrogate pair", "A\0\x3D\xD8\x00\xDE"s, codePageGbk, "A??"},
        {"euro", "\xAC\x20"s, codePageGbk, "\x80"},
        {"UTF-8", "\x2D\x4E"s, codePageUtf8, "\xE4\xB8\xAD"},
        {"UTF-8 lone surrogate", "A\0\x3D\xD8"s, codePageUtf8, "A\xEF\xBF\xBD"},
        {"UTF-7 keeps its last character", "\x2D\x4E\x87\x65\0\0"s, 65000, "+Ti1lhw-"},
        {"ISO-2022-JP shifts back to ASCII", "\x2D\x4E\x87\x65"s, 50220, "\x1B$BCfJ8\x1B(B"},
        {"unknown code page", "A\0"s, 12345, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16ToCodePage(c.utf16, c.codePage), c.bytes);
    }
}

// These expectations fix the wrappers' defaults: utf16ToText with no code page produces the same
// cp936 bytes as utf16ToAnsi. ansiText turns the UTF-8 literals of the source into cp936 bytes,
// and ansiToUtf8 turns a trailing lone lead byte into '?'.
TEST(CodePageText, NamedConversions) {
    EXPECT_EQ(textToUtf16("A"), "A\0\0\0"s);
    EXPECT_EQ(textToUtf16("\xD6\xD0", codePageGbk), "\x2D\x4E\0\0"s);
    EXPECT_EQ(utf16ToText("\x2D\x4E\0\0"s), "\xD6\xD0");
    EXPECT_EQ(utf16ToText("\x2D\x4E"s, codePageUtf8), "\xE4\xB8\xAD");
    EXPECT_EQ(utf16ToAnsi("\x2D\x4E\0\0"s), "\xD6\xD0");
    EXPECT_EQ(ansiToUtf16("AB"), "A\0B\0\0\0"s);
    EXPECT_EQ(ansiToUtf16(""), "");
    EXPECT_EQ(ansiText("船期变动检测"), "\xB4\xAC\xC6\xDA\xB1\xE4\xB6\xAF\xBC\xEC\xB2\xE2");
    EXPECT_EQ(ansiText("#引号"), "#\xD2\xFD\xBA\xC5");
    EXPECT_EQ(ansiToUtf8("\xB4\xAC\xC6\xDA"), "船期");
    EXPECT_EQ(ansiToUtf8("a\xD6"), "a?");
}

// Three routes must agree for every case: utf8ToAnsi, utf8BytesToAnsi, and the two-step route
// through UTF-16. The invalid five-byte input gives four '?', and the supplementary character
// gives two, one per surrogate unit.
TEST(CodePageText, Utf8ToAnsiEqualsTheTwoSteps) {
    const struct {
        const char* name;
        Text utf8;
        Text ansi;
    } cases[] = {
        {"empty", "", ""},
        {"Chinese", "\xE4\xB8\xAD", "\xD6\xD0"},
        {"HTML", "<td>\xE4\xB8\xAD\xE8\xBF\x9C</td>", "<td>\xD6\xD0\xD4\xB6</td>"},
        {"stops at zero", "a\0\xE4\xB8\xAD"s, "a"},
        {"no Chinese form", "\xEA\xB0\x80", "?"},
        {"best fit", "\xC3\x80", "\xA8\xA4"},
        {"supplementary", "\xF0\x9F\x98\x80", "??"},
        {"invalid bytes", "\x80\xC0\xAF\xE4\xB8", "????"},
        {"truncated before zero", "\xE4\xB8\0"s, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi);
        EXPECT_EQ(utf8BytesToAnsi(c.utf8), c.ansi);
        EXPECT_EQ(utf16ToAnsi(textToUtf16(c.utf8, codePageUtf8)), c.ansi);
    }
}

}  // namespace
}  // namespace navoket
